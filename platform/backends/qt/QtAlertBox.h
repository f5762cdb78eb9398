#pragma once
// Alerts as Qt message boxes, modal for the application: the title, the text,
// the buttons in their order (the first on the left, the last the default)
// and the standard icon for the alert's type.

#include <functional>

#include <Alert.h>

class QMessageBox;

// Makes the box (GUI thread). answered(index) is called once, with the
// chosen button, when the box closes; the box then deletes itself.
QMessageBox* make_alert_box(const AlertRequest& request, std::function<void(int32)> answered);
