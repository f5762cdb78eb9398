#pragma once
// The dialog of a file panel: Qt's file dialog, told what the panel asks for
// (folders or files, a save name, the kinds of file offered) and made to work
// as people expect of their desktop's: a save name's base name is selected, and
// a folder that is typed but does not exist yet is made once the user agrees,
// where Qt would only say that it was not found.

#include <QFileDialog>

#include <WindowSystem.h>

class QtFileDialog : public QFileDialog {
public:
    QtFileDialog();

    // Sets the dialog up for a showing of the panel. GUI thread.
    void Apply(const FilePanelRequest& request);
    // Selects the name's part before its extension in the name field.
    void SelectBaseName();

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AskToMakeFolder(const QString& path);

    bool fMakesFolders = true;
    bool fSelectBaseName = false;
};
