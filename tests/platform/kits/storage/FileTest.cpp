/*
 * Checks BFile against real files and a pipe in a scratch folder: what the open flags create,
 * refuse or erase, how reads, writes and seeks move through a file, and whether one large Write
 * survives signals. Written content is read back apart from the BFile, after Unset. The signal
 * case depends on its order: alarms blocked, reader started, alarms unblocked, timer started, pipe
 * written, then timer, handler and reader wound up.
 */
#include <File.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "ScratchTree.h"

using namespace gftest;

namespace {

class FileTest : public ScratchTree { };

}  // namespace

TEST_F(FileTest, FailIfExistsLeavesTheFileAlone)
{
    MakeFile("taken", "original");
    const uint32 exclusive = B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS;
    BFile file(At("taken").c_str(), exclusive);
    EXPECT_EQ(file.InitCheck(), B_FILE_EXISTS);
    // A failed open leaves nothing to write to, so Write answers B_NO_INIT, negated because byte
    // counts share the return value; the reason for the failure is in InitCheck.
    EXPECT_EQ(file.Write("x", 1), -B_NO_INIT);
    EXPECT_EQ(Content("taken"), "original");

    ASSERT_EQ(file.SetTo(At("fresh").c_str(), exclusive), B_OK);
    EXPECT_FALSE(file.IsReadable());
    EXPECT_TRUE(file.IsWritable());
    EXPECT_EQ(file.Write("new", 3), 3);
    file.Unset();
    EXPECT_EQ(file.InitCheck(), B_NO_INIT);
    EXPECT_EQ(Content("fresh"), "new");
    struct stat st;
    ASSERT_EQ(stat(At("fresh").c_str(), &st), 0);
    // umask() tells the old mask only while setting a new one, so it is set to 0 and put straight
    // back. With a mask of 022 the new file has 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(FileTest, OpenModes)
{
    MakeFile("f", "0123456789");
    MakeDir("dir");
    EXPECT_EQ(BFile(At("missing").c_str(), B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BFile(At("dir").c_str(), B_READ_ONLY).InitCheck(), B_IS_A_DIRECTORY);
    EXPECT_EQ(BFile(At("dir").c_str(), B_WRITE_ONLY).InitCheck(), B_IS_A_DIRECTORY);

    BFile reader(At("f").c_str(), B_READ_ONLY);
    ASSERT_EQ(reader.InitCheck(), B_OK);
    EXPECT_TRUE(reader.IsReadable());
    EXPECT_FALSE(reader.IsWritable());
    EXPECT_LT(reader.Write("x", 1), 0);
    char buffer[16] = {};
    EXPECT_EQ(reader.Read(buffer, 4), 4);
    EXPECT_STREQ(buffer, "0123");
    // Only two of the ten bytes lie from offset 8 on. ReadAt leaves the position alone, so it is
    // still 4 from the Read before.
    EXPECT_EQ(reader.ReadAt(8, buffer, sizeof(buffer)), 2);
    EXPECT_EQ(reader.Position(), 4);
    EXPECT_EQ(reader.Seek(-1, SEEK_END), 9);
    EXPECT_EQ(reader.Read(buffer, sizeof(buffer)), 1);
    EXPECT_EQ(reader.Read(buffer, sizeof(buffer)), 0);
    off_t size = 0;
    EXPECT_EQ(reader.GetSize(&size), B_OK);
    EXPECT_EQ(size, 10);
    reader.Unset();

    BFile appender(At("f").c_str(), B_WRITE_ONLY | B_OPEN_AT_END);
    // B_OPEN_AT_END sends the write to the end whatever the position, so this seek must not change
    // where AB lands.
    appender.Seek(0, SEEK_SET);
    EXPECT_EQ(appender.Write("AB", 2), 2);
    appender.Unset();
    EXPECT_EQ(Content("f"), "0123456789AB");

    BFile editor(At("f").c_str(), B_READ_WRITE);
    // 0123456789AB becomes 01xy456789AB, and cutting it to 5 bytes leaves 01xy4.
    EXPECT_EQ(editor.WriteAt(2, "xy", 2), 2);
    EXPECT_EQ(editor.SetSize(5), B_OK);
    editor.Unset();
    EXPECT_EQ(Content("f"), "01xy4");

    BFile eraser(At("f").c_str(), B_WRITE_ONLY | B_ERASE_FILE);
    ASSERT_EQ(eraser.InitCheck(), B_OK);
    eraser.Unset();
    EXPECT_EQ(Content("f"), "");
}

namespace {

std::atomic<int> gAlarms { 0 };

void CountAlarm(int)
{
    gAlarms++;
}

}  // namespace

// Signals that arrive while a pipe's reader is slow cut writes short or make
// them fail with EINTR; Write must still deliver every byte once, in order.
TEST_F(FileTest, WriteCarriesOnOverShortWritesAndInterruptions)
{
    const std::string fifo = At("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string data(1 << 20, '\0');
    // The pattern repeats every 251 bytes, which does not divide the 4096-byte chunk, so a lost or
    // doubled chunk shifts it and shows in the comparison.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<char>(i * 131 % 251);

    // The reader thread must not take the alarms: they are for the writer.
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    // A new thread inherits the signal mask, so the block must stand before the reader starts and
    // be lifted here afterwards.
    pthread_sigmask(SIG_BLOCK, &alarmOnly, nullptr);
    std::string received;
    std::thread reader([&] {
        int fd = open(fifo.c_str(), O_RDONLY);
        // Slow enough that the pipe stays full and alarms meet writes that
        // have not moved a byte yet (EINTR) as well as half-done ones (short).
        char chunk[4096];
        ssize_t n;
        while ((n = read(fd, chunk, sizeof(chunk))) > 0) {
            received.append(chunk, static_cast<size_t>(n));
            usleep(1000);
        }
        close(fd);
    });
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);

    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = CountAlarm;  // no SA_RESTART: the write call is cut
    sigaction(SIGALRM, &action, &previous);
    struct itimerval timer = { { 0, 200 }, { 0, 200 } };
    setitimer(ITIMER_REAL, &timer, nullptr);

    BFile file(fifo.c_str(), B_WRITE_ONLY);
    ssize_t written = file.InitCheck() == B_OK ? file.Write(data.data(), data.size()) : -1;
    int alarmsDuringWrite = gAlarms.load();

    struct itimerval off = {};
    // The timer stops before the old handler returns, because an alarm under the default action
    // would end the process.
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    // Closing the write end gives the reader its end of file; joining before that would wait
    // forever.
    file.Unset();
    reader.join();

    EXPECT_GT(alarmsDuringWrite, 10) << "the write was not interrupted; the test proves nothing";
    EXPECT_EQ(written, static_cast<ssize_t>(data.size()));
    EXPECT_TRUE(received == data) << "received " << received.size() << " of " << data.size();
}
