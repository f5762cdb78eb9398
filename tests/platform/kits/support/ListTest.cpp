/*
 * Checks that BList keeps its pointers in order through growth, insertion, removal and copying,
 * and answers an index outside the list with null. The ints pointed to are all 0, so the checks
 * tell items apart by address alone.
 */
#include <List.h>

#include <gtest/gtest.h>

#include <vector>

TEST(BList, KeepsOrderAcrossManyBlocks)
{
    BList list(20);
    std::vector<int> values(1000);
    for (size_t i = 0; i < values.size(); i++)
        ASSERT_TRUE(list.AddItem(&values[i]));
    ASSERT_EQ(list.CountItems(), 1000);
    for (int32 i = 0; i < 1000; i++)
        EXPECT_EQ(list.ItemAt(i), &values[i]);
    EXPECT_EQ(list.ItemAt(-1), nullptr);
    EXPECT_EQ(list.ItemAt(1000), nullptr);
}

TEST(BList, InsertRemoveAndEmpty)
{
    int a = 0, b = 0, c = 0;
    BList list;
    list.AddItem(&a);
    list.AddItem(&c);
    EXPECT_TRUE(list.AddItem(&b, 1));
    // Index 5 lies beyond the three items, so the insertion is refused and b stays in the list
    // just once.
    EXPECT_FALSE(list.AddItem(&b, 5));
    EXPECT_EQ(list.IndexOf(&b), 1);
    EXPECT_EQ(list.RemoveItem(0), &a);
    EXPECT_EQ(list.ItemAt(0), &b);
    EXPECT_TRUE(list.RemoveItem(&c));
    EXPECT_FALSE(list.HasItem(&c));
    list.MakeEmpty();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.ItemAt(0), nullptr);
}

TEST(BList, CopyIsIndependent)
{
    int a = 0, b = 0;
    BList list;
    list.AddItem(&a);
    BList copy(list);
    copy.AddItem(&b);
    EXPECT_EQ(list.CountItems(), 1);
    EXPECT_EQ(copy.CountItems(), 2);
}
