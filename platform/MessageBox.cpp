/*
 * Shows a plain-text QMessageBox and turns the clicked button into a MessageAnswer, behind a test
 * seam: each call is recorded in shownMessages with its title as Windows-1252, and an answer armed
 * by setNextAnswer is returned once instead of showing the box. clearMessageSeam disarms the
 * answer and empties the record.
 */
#include "platform/MessageBox.h"

#include "platform/Application.h"
#include "platform/Text.h"

#include <QMessageBox>
#include <QPushButton>

#include <optional>

namespace velmora::platform {

namespace {

std::optional<MessageAnswer>& nextAnswer()
{
    static std::optional<MessageAnswer> answer;
    return answer;
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    // None, and any value outside the enum, gives no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::Ok:
        break;
    }
    // Ok, and any other value, shows a single Ok button.
    return QMessageBox::Ok;
}

// The answer of a box closed without a button: Cancel where there is one, otherwise the
// button that stands for "no" (Ok alone, No of a Yes/No box).
MessageAnswer closedAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return MessageAnswer::Ok;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
        break;
    }
    return MessageAnswer::Cancel;
}

} // namespace

MessageAnswer showMessage(QWidget* owner, std::string_view text, std::string_view caption, MessageIcon icon,
                          MessageButtons buttons)
{
    // An empty caption takes the application name.
    const QString title = caption.empty() ? applicationName() : fromCp1252(caption);
    shownMessages().push_back({std::string(text), toCp1252(title), icon, buttons});
    // Copied out and then reset, so the armed answer serves exactly one message.
    if (std::optional<MessageAnswer> answer = nextAnswer()) {
        nextAnswer().reset();
        return *answer;
    }

    QMessageBox box(qtIcon(icon), title, fromCp1252(text), qtButtons(buttons), owner);
    // Plain text, so markup-like characters in the message show literally.
    box.setTextFormat(Qt::PlainText);
    // Escape on a Yes/No box then answers No, the same answer closedAnswer gives.
    if (buttons == MessageButtons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        break;
    }
    // Any other result falls to closedAnswer: for example Cancel for a Yes/No/Cancel box, No for a
    // Yes/No box.
    return closedAnswer(buttons);
}

// Overwrites any answer still armed; only one is kept.
void setNextAnswer(MessageAnswer answer) { nextAnswer() = answer; }

std::vector<ShownMessage>& shownMessages()
{
    static std::vector<ShownMessage> shown;
    return shown;
}

void clearMessageSeam()
{
    nextAnswer().reset();
    shownMessages().clear();
}

} // namespace velmora::platform
