/*
 * Builds a message box from an alert request and turns the way it closes into the index of a
 * button. The box is returned unshown; its finished signal later calls the caller's function, and
 * closing also deletes the box.
 */
#include "QtAlertBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {
QMessageBox::Icon icon_for(alert_type type)
{
    switch (type) {
    case B_EMPTY_ALERT:
        return QMessageBox::NoIcon;
    case B_WARNING_ALERT:
        return QMessageBox::Warning;
    case B_STOP_ALERT:
        return QMessageBox::Critical;
    case B_INFO_ALERT:
    case B_IDEA_ALERT:
    default:
        return QMessageBox::Information;
    }
}
}  // namespace

QMessageBox* make_alert_box(const AlertRequest& request, std::function<void(int32)> answered)
{
    auto* box = new QMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowTitle(QString::fromStdString(request.title));
    box->setText(QString::fromStdString(request.text));
    box->setIcon(icon_for(request.type));
    box->setAccessibleName(QString::fromStdString(request.title));
    // One role for all keeps the buttons in the order given.
    std::vector<QAbstractButton*> buttons;
    for (const std::string& label : request.buttons) {
        QPushButton* button
            = box->addButton(QString::fromStdString(label), QMessageBox::ActionRole);
        button->setAccessibleName(QString::fromStdString(label));
        buttons.push_back(button);
    }
    if (!buttons.empty()) {
        box->setDefaultButton(static_cast<QPushButton*>(buttons.back()));
        // Esc and the window's close button need an escape button, which Qt does not pick by
        // itself among several action buttons.
        box->setEscapeButton(buttons.back());
    }
    auto once = std::make_shared<std::function<void(int32)>>(std::move(answered));
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, once](int) {
        // Starts at the last button, the default, in case no button matches: 2 for three buttons,
        // -1 for none.
        int32 index = static_cast<int32>(buttons.size()) - 1;
        for (size_t i = 0; i < buttons.size(); ++i) {
            // The signal's own number is not an index into the added buttons, so the clicked one
            // is looked up.
            if (buttons[i] == box->clickedButton())
                index = static_cast<int32>(i);
        }
        if (*once) {
            (*once)(index);
            *once = nullptr;
        }
    });
    return box;
}
