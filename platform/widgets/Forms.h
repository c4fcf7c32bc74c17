// The form: a top-level window whose client area holds the controls at
// fixed positions. Made smaller than its controls, it shows scroll bars
// instead of moving them.
#pragma once

#include "Controls.h"

#include <QFont>
#include <QStringList>

#include <functional>
#include <string>

class QScrollArea;
class TFormWindow;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TComponent* Sender, TCloseAction& Action)>;

class TForm : public TComponent {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    QWidget* Window() const;
    // Where the controls go; control positions are relative to it.
    QWidget* ClientArea() const { return client_; }

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // The outer size and the screen position of the window's frame. Until
    // the window system tells the frame's size, the frame is taken as none.
    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    // The first family that the system has, at a height of `pixels`.
    void SetFont(const QStringList& families, int pixels);
    QFont Font() const;

    // Shows the window; the focus goes to the first control in tab order.
    void Show();
    bool Visible() const;
    // Asks the window to close: OnClose decides, then the window hides; a
    // main form's closing ends the message loop.
    void Close();

    TNotifyEvent OnCreate;
    TCloseEvent OnClose;

protected:
    // Fires OnCreate; a form calls it once every component exists and
    // every setting has been applied.
    void DoCreate();

private:
    friend class TFormWindow;
    // False: the window stays open.
    bool CloseQuery();
    void ApplyOuterSize();
    void ChainTabOrder();
    TControl* FirstTabStop() const;
    void UpdateScrollRange();

    TFormWindow* window_;
    QScrollArea* scroll_;
    QWidget* client_;
    int outerWidth_ = 0;
    int outerHeight_ = 0;
};
