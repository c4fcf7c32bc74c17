/*
 * Builds a form from a top-level window holding a scroll area, whose inner client widget carries
 * the controls. Callers give outer sizes, frame included; these are remembered and applied again
 * when the window system reports the frame. Show brings the scroll range and tab order up to date
 * before the window appears. A close request, from the user or from Close, reaches CloseQuery,
 * which asks OnClose and ends the message loop for the main form.
 */
#include "Forms.h"

#include "AnsiText.h"
#include "Application.h"

#include <QCloseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

class TFormWindow : public QWidget {
public:
    explicit TFormWindow(TForm& form) : form_(form) {}

    // The frame's size comes from the window manager after the window is
    // mapped; the outer size is made right once it is known.
    bool frameKnown = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (form_.CloseQuery())
            event->accept();
        else
            event->ignore();
    }

    bool event(QEvent* event) override
    {
        bool result = QWidget::event(event);
        // Margins may still be null at the first Show, so Move events are watched too.
        if (!frameKnown && (event->type() == QEvent::Show || event->type() == QEvent::Move) &&
            windowHandle() && !windowHandle()->frameMargins().isNull()) {
            // Set before the resize, so that events it causes do not enter this branch again.
            frameKnown = true;
            form_.ApplyOuterSize();
        }
        return result;
    }

private:
    TForm& form_;
};

TForm::TForm(TComponent* owner) : TComponent(owner), window_(new TFormWindow(*this))
{
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    // The window itself is no tab stop; only its controls are.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The client widget fills the visible area but never shrinks below its minimum size; scroll
    // bars appear when the area is smaller than that.
    scroll_->setWidgetResizable(true);
    client_ = new QWidget;
    scroll_->setWidget(client_);
    layout->addWidget(scroll_);
}

TForm::~TForm()
{
    BeginDestruction();
    // Takes the child widgets along. Controls hold theirs through QPointer, so one destroyed later
    // finds null.
    delete window_;
}

QWidget* TForm::Window() const
{
    return window_;
}

std::string TForm::Caption() const
{
    return ToAnsi(window_->windowTitle());
}
void TForm::SetCaption(const std::string& caption)
{
    window_->setWindowTitle(FromAnsi(caption));
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    outerWidth_ = width;
    outerHeight_ = height;
    window_->move(left, top);
    ApplyOuterSize();
}

void TForm::ApplyOuterSize()
{
    QMargins frame = window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins();
    // With a frame of 4 at the sides and bottom and 30 on top, an outer 400 by 300 gives a client
    // size of 392 by 266. The floor of 1 keeps a frame larger than the requested size from giving
    // zero or a negative size.
    window_->resize(std::max(outerWidth_ - frame.left() - frame.right(), 1),
                    std::max(outerHeight_ - frame.top() - frame.bottom(), 1));
}

int TForm::Left() const
{
    return window_->frameGeometry().x();
}
int TForm::Top() const
{
    return window_->frameGeometry().y();
}
int TForm::Width() const
{
    return window_->frameGeometry().width();
}
int TForm::Height() const
{
    return window_->frameGeometry().height();
}

void TForm::SetFont(const QStringList& families, int pixels)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    // Pixels rather than points, so the text size does not depend on the screen's reported
    // resolution.
    font.setPixelSize(pixels);
    window_->setFont(font);
}

QFont TForm::Font() const
{
    return window_->font();
}

void TForm::UpdateScrollRange()
{
    // The scroll range reaches the right and bottom edges of the controls.
    QRect extent;
    for (QWidget* child : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        extent = extent.united(child->geometry());
    // QRect's right edge is inclusive: a control at 10 with width 50 ends at 59 and needs 60.
    // Without controls the null rectangle's edges are -1, giving 0.
    client_->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
}

TControl* TForm::FirstTabStop() const
{
    TControl* first = nullptr;
    for (TComponent* component : Components())
        if (auto* control = dynamic_cast<TControl*>(component);
            control && control->TabOrder >= 0 && (!first || control->TabOrder < first->TabOrder))
            first = control;
    return first;
}

void TForm::ChainTabOrder()
{
    std::vector<TControl*> stops;
    for (TComponent* component : Components())
        if (auto* control = dynamic_cast<TControl*>(component); control && control->TabOrder >= 0)
            stops.push_back(control);
    std::stable_sort(stops.begin(), stops.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder < b->TabOrder; });
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1]->Widget(), stops[i]->Widget());
}

void TForm::Show()
{
    UpdateScrollRange();
    ChainTabOrder();
    window_->show();
    window_->activateWindow();
    // Focus already given to a control, by code before Show or in an earlier showing, is kept.
    if (TControl* first = FirstTabStop(); first && !window_->focusWidget())
        first->Widget()->setFocus(Qt::TabFocusReason);
}

bool TForm::Visible() const
{
    return window_->isVisible();
}

void TForm::Close()
{
    window_->close();
}

bool TForm::CloseQuery()
{
    // Hiding is the default, so a form without an OnClose handler closes. If the handler throws,
    // the action it had set by then still counts.
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) CallHandler([&] { OnClose(this, action); });
    if (action == TCloseAction::caNone) return false;
    if (Application && Application->MainForm() == this) Application->Terminate();
    return true;
}

// The constructor does not call this, which leaves time to assign OnCreate and build the controls
// first.
void TForm::DoCreate()
{
    if (OnCreate) CallHandler([this] { OnCreate(this); });
}
