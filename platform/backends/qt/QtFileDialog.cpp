/*
 * Sets Qt's file dialog up from a panel request and adds two behaviours to it. For saving, Apply
 * sets fSelectBaseName and watches the name field, so that showing the dialog selects the base
 * name; a key press in the field clears the flag. For folders, accept holds back when the chosen
 * one does not exist and asks first, and the dialog is accepted only after the folder has been
 * made.
 */
#include "QtFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cerrno>
#include <cstring>

namespace {

const char kAllFiles[] = "All files (*)";

QLineEdit* name_field(const QFileDialog* dialog)
{
    // Found by the object name it has inside Qt's dialog, so the result can be null and callers
    // must allow for that.
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

}  // namespace

QtFileDialog::QtFileDialog()
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void QtFileDialog::Apply(const FilePanelRequest& request)
{
    setFileMode(request.directories ? QFileDialog::Directory
            : request.multiple      ? QFileDialog::ExistingFiles
                                    : QFileDialog::ExistingFile);
    setOption(QFileDialog::ShowDirsOnly, request.directories);
    fMakesFolders = request.makesFolders;
    // Read-only is what takes the new-folder button away.
    setOption(QFileDialog::ReadOnly, !fMakesFolders);
    if (!request.directory.empty())
        setDirectory(QString::fromStdString(request.directory));
    if (!request.title.empty())
        setWindowTitle(QString::fromStdString(request.title));
    if (!request.filters.empty()) {
        QStringList filters;
        for (const std::string& filter : request.filters)
            filters << QString::fromStdString(filter);
        // Comes last, so front() below is the request's own first filter.
        filters << QString::fromLatin1(kAllFiles);
        setNameFilters(filters);
        selectNameFilter(filters.front());
    }
    if (request.save) {
        // The store decides what happens to a file that exists, so Qt asks nothing.
        setAcceptMode(QFileDialog::AcceptSave);
        // Replaces the mode chosen above, since a save name need not exist yet.
        setFileMode(QFileDialog::AnyFile);
        setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!request.saveText.empty())
            selectFile(QString::fromStdString(request.saveText));
        fSelectBaseName = true;
        if (QLineEdit* field = name_field(this))
            field->installEventFilter(this);
    }
    // Done after the title is set, so that both names agree.
    setAccessibleName(windowTitle());
    setWindowModality(Qt::NonModal);
}

void QtFileDialog::SelectBaseName()
{
    QLineEdit* field = name_field(this);
    if (field == nullptr)
        return;
    const QString name = field->text();
    // A leading dot starts a hidden file's name, not an extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For report.txt the dot is at 6 and report is selected; archive.tar.gz gives archive.tar.
    // With no dot (-1), or one at 0 as in .profile, the whole name is selected.
    field->setSelection(0, dot > 0 ? dot : name.size());
}

void QtFileDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    if (fSelectBaseName)
        SelectBaseName();
}

bool QtFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The field selects all of its text when the dialog gives it the focus;
    // the base name is what a user types over.
    if (fSelectBaseName && event->type() == QEvent::FocusIn && watched == name_field(this)) {
        const bool handled = QFileDialog::eventFilter(watched, event);
        SelectBaseName();
        return handled;
    }
    // The first key pressed in the field ends the automatic selection, so that coming back to the
    // field later does not mark typed text for overwriting.
    if (event->type() == QEvent::KeyPress && watched == name_field(this))
        fSelectBaseName = false;
    return QFileDialog::eventFilter(watched, event);
}

void QtFileDialog::accept()
{
    if (fileMode() == QFileDialog::Directory && fMakesFolders) {
        const QStringList chosen = selectedFiles();
        // Returning without Qt's accept leaves the dialog open; AskToMakeFolder finishes the job
        // if the user agrees.
        if (!chosen.isEmpty() && !QFileInfo::exists(chosen.front())) {
            AskToMakeFolder(chosen.front());
            return;
        }
    }
    QFileDialog::accept();
}

void QtFileDialog::AskToMakeFolder(const QString& path)
{
    auto* box = new QMessageBox(QMessageBox::Question, windowTitle(),
        tr("The folder “%1” does not exist yet. Make it?").arg(QDir::toNativeSeparators(path)),
        QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* make = box->addButton(tr("Make Folder"), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(make);
    // open() below returns at once, so the rest happens here, when the box is answered. With this
    // as the context, the function is not called if the dialog goes first.
    connect(box, &QMessageBox::finished, this, [this, box, make, path] {
        if (box->clickedButton() != make)
            return;
        if (!QDir().mkpath(path)) {
            // Read before any other call can change it.
            const int error = errno;
            auto* failed = new QMessageBox(QMessageBox::Warning, windowTitle(),
                tr("The folder “%1” could not be made: %2")
                    .arg(QDir::toNativeSeparators(path),
                        QString::fromLocal8Bit(std::strerror(error))),
                QMessageBox::Ok, this);
            failed->setAttribute(Qt::WA_DeleteOnClose);
            failed->open();
            return;
        }
        // Goes straight to Qt's accept, past the check in accept().
        QFileDialog::accept();
    });
    box->open();
}
