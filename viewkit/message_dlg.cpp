/*
 * Implements the console's boxes and queries on one shared script state: each entry point first
 * takes a queued scripted answer, then in unattended mode gives the answer a closed box would
 * give, and only otherwise shows a Qt dialog. Message boxes use the answers queue, text, file and
 * colour queries share the inputs queue, and ExecModal uses the dialogs queue, so a test must push
 * answers in the order the calls happen. Every message box is logged, and so is every scripted or
 * unattended query; a query shown for real and any modal dialog are not.
 */
#include "viewkit/message_dlg.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>

#include <cstdio>

namespace {

// One instance serves all entry points; Reset clears the three queues and the log but leaves
// unattended as it is.
struct TScriptState
{
    std::deque<QMessageBox::StandardButton> answers;
    struct TInput
    {
        // False stands for Cancel; value is then empty.
        bool ok;
        QString value;
    };
    std::deque<TInput> inputs;
    std::deque<std::function<int(QDialog&)>> dialogs;
    std::vector<TDialogScript::TShown> log;
    bool unattended = false;
};

// A function-local static, so the state is built on first use and shared by every call in the
// process.
TScriptState& state()
{
    static TScriptState s;
    return s;
}

// Plain falls through to the program's name as caption, as would any value not listed.
QString caption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Information:
        return QCoreApplication::translate("MessageDlg", "Information");
    case TMsgDlgType::Warning:
        return QCoreApplication::translate("MessageDlg", "Warning");
    case TMsgDlgType::Error:
        return QCoreApplication::translate("MessageDlg", "Error");
    case TMsgDlgType::Confirmation:
        return QCoreApplication::translate("MessageDlg", "Confirm");
    case TMsgDlgType::Plain:
        break;
    }
    return QCoreApplication::translate("MessageDlg", "Halvetra Management Console");
}

// Error maps to Critical and Confirmation to Question; Plain and unlisted values get no icon.
QMessageBox::Icon icon(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    case TMsgDlgType::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// The answer of a box nobody can see: what closing it would give.
QMessageBox::StandardButton unattendedAnswer(QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton escape)
{
    // An explicit escape button wins even when it is not among buttons. Otherwise the buttons are
    // tried in this fixed order, so Yes|No gives No and Ok|Cancel gives Cancel; NoButton only when
    // none of the seven is present.
    if (escape != QMessageBox::NoButton)
        return escape;
    for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort, QMessageBox::Ignore,
                   QMessageBox::Ok, QMessageBox::Close, QMessageBox::Yes})
        if (buttons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}

} // namespace

void TDialogScript::PushAnswer(QMessageBox::StandardButton answer)
{
    state().answers.push_back(answer);
}

void TDialogScript::PushInput(std::optional<QString> value)
{
    // A nullopt becomes ok false with an empty value.
    state().inputs.push_back({value.has_value(), value.value_or(QString())});
}

void TDialogScript::PushDialog(std::function<int(QDialog&)> handler)
{
    state().dialogs.push_back(std::move(handler));
}

void TDialogScript::SetUnattended(bool unattended)
{
    state().unattended = unattended;
}

bool TDialogScript::Unattended()
{
    return state().unattended;
}

const std::vector<TDialogScript::TShown>& TDialogScript::Log()
{
    return state().log;
}

QStringList TDialogScript::Texts()
{
    QStringList texts;
    for (const auto& s : state().log)
        texts << s.Text;
    return texts;
}

int TDialogScript::PendingAnswers()
{
    // Counts the three queues together, so a left-over box answer, input or dialog handler all
    // show up as pending.
    return int(state().answers.size() + state().inputs.size() + state().dialogs.size());
}

void TDialogScript::Reset()
{
    auto& s = state();
    s.answers.clear();
    s.inputs.clear();
    s.dialogs.clear();
    s.log.clear();
}

// An empty queue gives nullopt, and callers then go on to the unattended or real path.
std::optional<QMessageBox::StandardButton> TDialogScript::TakeAnswer()
{
    auto& q = state().answers;
    if (q.empty())
        return std::nullopt;
    auto a = q.front();
    q.pop_front();
    return a;
}

bool TDialogScript::TakeInput(bool& ok, QString& value)
{
    auto& q = state().inputs;
    if (q.empty())
        return false;
    ok = q.front().ok;
    value = q.front().value;
    q.pop_front();
    return true;
}

// An empty std::function tests false in ExecModal, which then goes on to the unattended or real
// path.
std::function<int(QDialog&)> TDialogScript::TakeDialog()
{
    auto& q = state().dialogs;
    if (q.empty())
        return {};
    auto a = std::move(q.front());
    q.pop_front();
    return a;
}

void TDialogScript::Record(TMsgDlgType type, const QString& text, QMessageBox::StandardButton answer,
                           QMessageBox::StandardButton defaultButton)
{
    state().log.push_back({type, text, answer, defaultButton});
}

QMessageBox::StandardButton MessageDlg(const QString& text, TMsgDlgType type,
                                       QMessageBox::StandardButtons buttons, QWidget* parent,
                                       QMessageBox::StandardButton escapeButton,
                                       QMessageBox::StandardButton defaultButton)
{
    // A scripted answer is returned as queued, even when it is not among buttons, and it takes
    // precedence over unattended mode.
    if (auto scripted = TDialogScript::TakeAnswer()) {
        TDialogScript::Record(type, text, *scripted, defaultButton);
        return *scripted;
    }
    // Without a QApplication (a bare QCoreApplication, say) no widget can be shown, so the box
    // acts as unattended and its text also goes to stderr.
    if (TDialogScript::Unattended() || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const auto answer = unattendedAnswer(buttons, escapeButton);
        TDialogScript::Record(type, text, answer, defaultButton);
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            std::fprintf(stderr, "%s\n", qPrintable(text));
        return answer;
    }
    QMessageBox box(icon(type), caption(type), text, buttons, parent);
    if (escapeButton != QMessageBox::NoButton)
        box.setEscapeButton(escapeButton);
    // A default outside buttons is not applied, which leaves Qt's choice, but the log still
    // records the requested default.
    if (defaultButton != QMessageBox::NoButton && buttons.testFlag(defaultButton))
        box.setDefaultButton(defaultButton);
    const int result = box.exec();
    auto answer = static_cast<QMessageBox::StandardButton>(result);
    // exec() gives the escape button for a box closed by its title bar; when
    // there is none it may give a non-button value.
    if (!buttons.testFlag(answer))
        answer = unattendedAnswer(buttons, escapeButton);
    TDialogScript::Record(type, text, answer, defaultButton);
    return answer;
}

void ShowMessage(const QString& text, QWidget* parent)
{
    MessageDlg(text, TMsgDlgType::Plain, QMessageBox::Ok, parent);
}

void ShowErrorText(const QString& text, QWidget* parent)
{
    // An empty text is replaced by a translated generic message, which is what Guarded passes for
    // exceptions not derived from std::exception.
    try {
        MessageDlg(text.isEmpty() ? QCoreApplication::translate("MessageDlg", "An unknown error occurred.")
                                  : text,
                   TMsgDlgType::Error, QMessageBox::Ok, parent);
    } catch (...) {
        // The error display itself must never raise.
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
}

void ShowException(const std::exception& e, QWidget* parent)
{
    // what() is decoded as UTF-8, matching Fail, which encodes its text with toStdString.
    ShowErrorText(QString::fromUtf8(e.what()), parent);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent)
{
    bool scriptedOk = false;
    QString scripted;
    if (TDialogScript::TakeInput(scriptedOk, scripted)) {
        // The prompt, not the caption, is logged as the text, with Ok or Cancel for whether the
        // scripted input was accepted.
        TDialogScript::Record(TMsgDlgType::Plain, prompt, scriptedOk ? QMessageBox::Ok : QMessageBox::Cancel);
        // On Cancel value keeps what the caller passed in.
        if (scriptedOk)
            value = scripted;
        return scriptedOk;
    }
    if (TDialogScript::Unattended()) {
        TDialogScript::Record(TMsgDlgType::Plain, prompt, QMessageBox::Cancel);
        return false;
    }
    bool ok = false;
    // The current value is the field's starting text, and only an accepted dialog overwrites it.
    const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

namespace {

// The file dialogs: a test answers them with TDialogScript::PushInput (the
// path); unattended they are cancelled.
bool fileQuery(const QString& caption, const QString& filter, QString& fileName, QWidget* parent, bool save)
{
    bool scriptedOk = false;
    QString scripted;
    if (TDialogScript::TakeInput(scriptedOk, scripted)) {
        // The caption is logged as the text, since these dialogs have no prompt.
        TDialogScript::Record(TMsgDlgType::Plain, caption,
                              scriptedOk ? QMessageBox::Ok : QMessageBox::Cancel);
        if (scriptedOk)
            fileName = scripted;
        return scriptedOk;
    }
    if (TDialogScript::Unattended()) {
        TDialogScript::Record(TMsgDlgType::Plain, caption, QMessageBox::Cancel);
        return false;
    }
    const QString chosen = save ? QFileDialog::getSaveFileName(parent, caption, fileName, filter)
                                : QFileDialog::getOpenFileName(parent, caption, fileName, filter);
    // Qt returns an empty path on Cancel, so an empty choice counts as Cancel and fileName keeps
    // its starting value.
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

} // namespace

bool OpenFileQuery(const QString& caption, const QString& filter, QString& fileName, QWidget* parent)
{
    return fileQuery(caption, filter, fileName, parent, false);
}

bool SaveFileQuery(const QString& caption, const QString& filter, QString& fileName, QWidget* parent)
{
    return fileQuery(caption, filter, fileName, parent, true);
}

bool ColorQuery(const QString& caption, int& color, QWidget* parent)
{
    bool scriptedOk = false;
    QString scripted;
    if (TDialogScript::TakeInput(scriptedOk, scripted)) {
        TDialogScript::Record(TMsgDlgType::Plain, caption,
                              scriptedOk ? QMessageBox::Ok : QMessageBox::Cancel);
        // The scripted string is parsed by QColor: "#FF8000" gives the QRgb 0xFFFF8000, and the
        // mask drops the alpha byte to leave 0xFF8000.
        if (scriptedOk)
            color = int(QColor(scripted).rgb() & 0xFFFFFF);
        return scriptedOk;
    }
    if (TDialogScript::Unattended()) {
        TDialogScript::Record(TMsgDlgType::Plain, caption, QMessageBox::Cancel);
        return false;
    }
    // Only the low 24 bits of color are used as the starting colour.
    const QColor chosen = QColorDialog::getColor(QColor(QRgb(color & 0xFFFFFF)), parent, caption);
    // QColorDialog returns an invalid colour on Cancel, and color is then left unchanged.
    if (!chosen.isValid())
        return false;
    color = int(chosen.rgb() & 0xFFFFFF);
    return true;
}

int ExecModal(QDialog& dialog)
{
    // A scripted handler gets the dialog without it being shown, and its return stands for exec's
    // result; unattended, the dialog is rejected without being shown.
    if (auto handler = TDialogScript::TakeDialog())
        return handler(dialog);
    if (TDialogScript::Unattended())
        return QDialog::Rejected;
    return dialog.exec();
}
