/*
 * Execute packs the dialog's fields into a request and lets the hook, or else a Qt file dialog,
 * answer it. Only a confirmed answer is written back to FileName; after a cancel the fields are as
 * they were.
 */
#include "OpenDialog.h"

#include "AnsiText.h"

#include <QApplication>
#include <QFileDialog>

namespace {
TOpenDialogHook& Hook()
{
    static TOpenDialogHook hook;
    return hook;
}

std::optional<std::string> ShowDialog(const TOpenDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow());
    if (!request.Title.empty()) dialog.setWindowTitle(FromAnsi(request.Title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.Filter.empty()) dialog.setNameFilter(FromAnsi(request.Filter));
    if (!request.InitialDir.empty()) dialog.setDirectory(FromAnsi(request.InitialDir));
    // Comes after setDirectory because a full path here also moves the dialog to its own folder,
    // so it wins over InitialDir.
    if (!request.FileName.empty()) dialog.selectFile(FromAnsi(request.FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return ToAnsi(dialog.selectedFiles().first());
}
} // namespace

TOpenDialogHook SetOpenDialogHook(TOpenDialogHook hook)
{
    std::swap(Hook(), hook);
    return hook;
}

bool TOpenDialog::Execute()
{
    TOpenDialogRequest request{Title, Filter, InitialDir, FileName};
    auto chosen = Hook() ? Hook()(request) : ShowDialog(request);
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}
