/*
 * A column of labelled buttons of which one is selected, held as a single view. Labels and help
 * texts are parallel lists with the same index, and the labels are fixed at construction. Setters
 * ignore a bad index and report a change only when something really differs.
 */
#include "MRadioGroup.h"

#include <algorithm>
#include <cmath>

MRadioGroup::MRadioGroup(std::initializer_list<const char*> labels)
    : MRadioGroup(std::vector<const char*>(labels))
{
}

MRadioGroup::MRadioGroup(const std::vector<const char*>& labels)
    : BView(BRect(0, 0, 0, 0), "MRadioGroup", B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE)
{
    for (const char* label : labels) {
        // A null label ends the list, so entries after it are dropped.
        if (label == nullptr)
            break;
        fLabels.emplace_back(label);
    }
    // Every button gets an empty help text, so an index valid for fLabels is valid for fHelp too.
    fHelp.resize(fLabels.size());
}

void MRadioGroup::SetButtonHelp(int32 index, const char* text)
{
    if (index < 0 || index >= CountButtons())
        return;
    std::string& help = fHelp[static_cast<size_t>(index)];
    const std::string wanted = text != nullptr ? text : "";
    if (help == wanted)
        return;
    help = wanted;
    Changed();
}

// Returns null for a bad index but "" for a button without help. The pointer refers to the stored
// string and may not outlive the next SetButtonHelp on that button.
const char* MRadioGroup::ButtonHelpAt(int32 index) const
{
    if (index < 0 || index >= CountButtons())
        return nullptr;
    return fHelp[static_cast<size_t>(index)].c_str();
}

void MRadioGroup::SelectIndex(int32 index)
{
    // An index of -1 is rejected too, so a selection cannot be cleared here.
    if (index < 0 || index >= CountButtons() || index == fSelected.load())
        return;
    fSelected.store(index);
    Changed();
}

int32 MRadioGroup::SelectedIndex() const
{
    return fSelected.load();
}

const char* MRadioGroup::LabelAt(int32 index) const
{
    if (index < 0 || index >= CountButtons())
        return nullptr;
    return fLabels[static_cast<size_t>(index)].c_str();
}

minimax MRadioGroup::LayoutLimits()
{
    // The estimate: a round mark and a gap before each label, a line per button.
    font_height height;
    GetFontHeight(&height);
    const float line = std::ceil(height.ascent + height.descent + height.leading) + 6;
    float widest = 0;
    for (const std::string& label : fLabels)
        widest = std::max(widest, StringWidth(label.c_str()));
    // The same height is given as minimum and maximum: three buttons with a line of 20 estimate
    // 60.
    return ControlLimits(std::ceil(widest) + 24, line * static_cast<float>(fLabels.size()),
        kUnlimitedLength, line * static_cast<float>(fLabels.size()));
}
