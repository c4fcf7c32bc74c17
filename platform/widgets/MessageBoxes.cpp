/*
 * Shows a message box, or hands its request to an installed hook and shows nothing. ShowMessage
 * fills in a request and goes through ShowMessageBox, so one hook catches both. The hook is shared
 * by the whole program and stays until SetMessageBoxHook replaces it.
 */
#include "MessageBoxes.h"

#include "AnsiText.h"
#include "Application.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
TMessageBoxHook& Hook()
{
    static TMessageBoxHook hook;
    return hook;
}

QMessageBox::Icon QtIcon(TMsgIcon icon)
{
    switch (icon) {
    case TMsgIcon::Error:
        return QMessageBox::Critical;
    case TMsgIcon::Warning:
        return QMessageBox::Warning;
    case TMsgIcon::Information:
        return QMessageBox::Information;
    case TMsgIcon::Question:
        return QMessageBox::Question;
    case TMsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook)
{
    // After the swap the parameter holds the former hook, which the caller can pass back later to
    // restore it; passing an empty one brings the real boxes back.
    std::swap(Hook(), hook);
    return hook;
}

void ShowMessageBox(const TMessageBoxRequest& request)
{
    if (Hook()) {
        Hook()(request);
        return;
    }
    // Windows breaks message text at CR LF; Qt at LF alone.
    QString text = FromAnsi(request.Text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    // No parent: a parentless box is placed in the middle of the screen.
    QMessageBox box(QtIcon(request.Icon), FromAnsi(request.Caption), text);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    for (const auto& button : request.Buttons)
        box.addButton(FromAnsi(button), QMessageBox::AcceptRole);
    // The result is dropped, so callers cannot learn which button closed the box.
    box.exec();
}

void ShowMessage(const std::string& text)
{
    ShowMessageBox({.Caption = Application ? Application->Title() : std::string(),
                    .Text = text,
                    .Icon = TMsgIcon::None,
                    .Buttons = {"OK"},
                    .ScreenCentred = true});
}
