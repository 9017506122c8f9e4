// Message boxes, input queries and modal dialogs of the console, and the
// general error display. Everything goes through one place so that tests can
// answer boxes and dialogs in advance (TDialogScript) and run unattended.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QDialog;
class QWidget;

enum class TMsgDlgType
{
    Information,
    Warning,
    Error,
    Confirmation,
    Plain
};

// Shows a modal message box and returns the button chosen. escapeButton is
// the answer when the box is closed without a button, defaultButton the one
// Return presses (NoButton: Qt's choice for either). A question whose "Yes"
// destroys something passes No for both.
QMessageBox::StandardButton MessageDlg(const QString& text, TMsgDlgType type,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QWidget* parent = nullptr,
                                       QMessageBox::StandardButton escapeButton = QMessageBox::NoButton,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// A plain box with the text and "OK".
void ShowMessage(const QString& text, QWidget* parent = nullptr);
// The general error display: a box with the error's text. Never throws.
void ShowException(const std::exception& e, QWidget* parent = nullptr);
void ShowErrorText(const QString& text, QWidget* parent = nullptr);

// A query box with one text field; false on Cancel.
bool InputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent = nullptr);
// The file-open dialog: one existing file, filtered ("Images (*.png *.jpg)";
// several filters separated by ";;"); false on Cancel. A test answers it
// with TDialogScript::PushInput (the path).
bool OpenFileQuery(const QString& caption, const QString& filter, QString& fileName,
                   QWidget* parent = nullptr);
// The file-save dialog, starting at fileName; answered in tests as above.
bool SaveFileQuery(const QString& caption, const QString& filter, QString& fileName,
                   QWidget* parent = nullptr);
// A colour from the colour dialog, starting at color (0xRRGGBB); false on
// Cancel. A test answers it with TDialogScript::PushInput ("#RRGGBB").
bool ColorQuery(const QString& caption, int& color, QWidget* parent = nullptr);
// Shows a dialog modally (exec) unless a test scripted its answer.
int ExecModal(QDialog& dialog);

// Raises the error that Guarded shows: a std::runtime_error with `text`.
[[noreturn]] inline void Fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Runs f; an error it raises goes to the general error display instead of
// further up (so that none reaches the event loop). Returns false on error.
template <typename F> bool Guarded(F&& f, QWidget* parent = nullptr) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        ShowException(e, parent);
    } catch (...) {
        ShowErrorText(QString(), parent);
    }
    return false;
}

// Wraps a callable for use as a slot: every call runs Guarded.
template <typename F> auto GuardedSlot(F f)
{
    return [f = std::move(f)](auto&&... args) mutable { Guarded([&] { f(args...); }); };
}

// Test hook: answers queued in advance are used in order instead of showing
// anything; in unattended mode an unanswered box takes its escape answer and
// an unanswered dialog is rejected. Every box shown or answered is logged.
class TDialogScript
{
public:
    struct TShown
    {
        TMsgDlgType Type;
        QString Text;
        QMessageBox::StandardButton Answer;
        QMessageBox::StandardButton Default; // NoButton: Qt's choice
    };

    static void PushAnswer(QMessageBox::StandardButton answer);
    static void PushInput(std::optional<QString> value); // nullopt = Cancel
    // Called with the dialog instead of exec(); its return is the result.
    static void PushDialog(std::function<int(QDialog&)> handler);
    static void SetUnattended(bool unattended);
    static bool Unattended();
    static const std::vector<TShown>& Log();
    static QStringList Texts(); // texts of the logged boxes, in order
    static int PendingAnswers();
    static void Reset(); // clears queues and log (keeps the unattended flag)

    // Internal, used by the helpers above.
    static std::optional<QMessageBox::StandardButton> TakeAnswer();
    // True when an input was queued; ok false means Cancel.
    static bool TakeInput(bool& ok, QString& value);
    static std::function<int(QDialog&)> TakeDialog();
    static void Record(TMsgDlgType type, const QString& text, QMessageBox::StandardButton answer,
                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};
