/*
 * Builds the Promotion Links dialog from a constant template: five visible label and edit pairs,
 * an IndexNow check box and Close, with a hidden submission panel below them. The constructor
 * builds and fits the controls and sets the tab order, then OnInitDialog fills every edit from
 * initialPromotionForm and sets every choice box from PromotionChoices::all. OnOK runs from the
 * submit button or from Enter through keyPressEvent. It reads the eight edits and ten boxes back
 * into a PromotionForm and PromoteSteps and passes them, with the dialog's progress view, to
 * promoteSite. An event filter on the edits shows a focused, fully selected text from its start.
 */
#include "ui/PromoteDlg.h"

#include "generator/OutputDir.h"
#include "platform/Commands.h"
#include "platform/ControlFit.h"
#include "platform/DialogBuilder.h"
#include "platform/Shell.h"
#include "publish/PromoteSite.h"
#include "ui/PublishDialogView.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace velmora {
namespace {

using platform::ControlKind;
using platform::ControlSpec;
using platform::Hidden;

// The visible edits carry form-field ids rather than ids named after the services beside them: the
// box next to "Google" is promoteId::name, so OnInitDialog and OnOK fill and read it as formName.
constexpr ControlSpec promoteControls[] = {
    // What the user sees: five services, each a caption and the service's address.
    {promoteId::googleLabel, ControlKind::Label, {38, 10, 50, 14}, "Google"},
    {promoteId::name, ControlKind::Edit, {93, 10, 150, 14}, ""},
    {promoteId::alexaLabel, ControlKind::Label, {38, 30, 50, 14}, "Alexa"},
    {promoteId::email, ControlKind::Edit, {93, 30, 150, 14}, ""},
    {promoteId::seoLabel, ControlKind::Label, {38, 50, 50, 14}, "Promotion/Seo"},
    {promoteId::keyword3, ControlKind::Edit, {93, 50, 150, 14}, ""},
    {promoteId::emailOptimizeLabel, ControlKind::Label, {38, 70, 50, 14}, "Email optimize"},
    {promoteId::title, ControlKind::Edit, {93, 70, 150, 14}, ""},
    {promoteId::submitterLabel, ControlKind::Label, {38, 90, 50, 14}, "Site submitter"},
    {promoteId::description, ControlKind::Edit, {93, 90, 150, 14}, ""},
    {promoteId::indexNow,
     ControlKind::CheckBox,
     {38, 110, 205, 10},
     "Also send the pages to Bing and others (IndexNow)"},
    {promoteId::close, ControlKind::PushButton, {38, 126, 205, 16}, "Close"},
    // The submission panel: created hidden, at or below the lower edge, never shown (moved down
    // as far as the IndexNow box made the dialog taller).
    {promoteId::url, ControlKind::Edit, {93, 161, 150, 14}, "", Hidden},
    {promoteId::keywordsLabel, ControlKind::Label, {38, 181, 50, 14}, "Keywords", Hidden},
    {promoteId::keyword1, ControlKind::Edit, {93, 181, 73, 14}, "", Hidden},
    {promoteId::keyword2, ControlKind::Edit, {170, 181, 73, 14}, "", Hidden},
    {-1, ControlKind::GroupBox, {30, 201, 221, 62}, "Submit To", Hidden},
    {promoteId::lycos, ControlKind::CheckBox, {40, 213, 95, 10}, "Lycos", Hidden},
    {promoteId::magellan, ControlKind::CheckBox, {40, 225, 95, 10}, "Magellan", Hidden},
    {promoteId::searchHound, ControlKind::CheckBox, {40, 237, 95, 10}, "SearchHound", Hidden},
    {promoteId::altaVista, ControlKind::CheckBox, {40, 249, 95, 10}, "Alta Vista", Hidden},
    {promoteId::excite, ControlKind::CheckBox, {145, 213, 95, 10}, "Excite", Hidden},
    {promoteId::webCrawler, ControlKind::CheckBox, {145, 225, 95, 10}, "Webcrawler", Hidden},
    {promoteId::ffaLinkPages, ControlKind::CheckBox, {145, 237, 95, 10}, "FFA Link Pages", Hidden},
    {promoteId::awards, ControlKind::CheckBox, {145, 249, 95, 10}, "Awards", Hidden},
    {promoteId::marketingCourse,
     ControlKind::CheckBox,
     {30, 268, 240, 10},
     "Check here to receive a Free 5 day internet marketing course via e-mail",
     Hidden},
    {promoteId::newsletter,
     ControlKind::CheckBox,
     {30, 280, 240, 10},
     "Check here to subscribe to a Free Weekly Internet Marketing Newsletter",
     Hidden},
    {promoteId::progress, ControlKind::ProgressBar, {30, 295, 221, 10}, "", Hidden},
    {promoteId::submit,
     ControlKind::PushButton,
     {90, 310, 100, 14},
     "Submit My Site Now",
     platform::DefaultButton | Hidden},
};
// A height of 154 ends just below Close (126 + 16 = 142), so every control from y 161 down lies
// outside the window.
constexpr platform::DialogTemplate promoteTemplate{131, "Promotion Links", 281, 154, promoteControls};

// Only the visible edits, the IndexNow box and Close are included; kTabOrder[0] also picks the box
// that OnInitDialog focuses.
constexpr int kTabOrder[] = {promoteId::name,        promoteId::email,    promoteId::keyword3, promoteId::title,
                             promoteId::description, promoteId::indexNow, promoteId::close};

// The ten check boxes and the choice each one stands for.
struct ChoiceBox {
    // The check box's control id.
    int id;
    // A pointer to member, so one row serves both setting the box in OnInitDialog and reading it
    // back into steps.checked in OnOK.
    bool PromotionChoices::*choice;
};
// Both loops walk this table, so a new choice needs only one row here plus its ids.
constexpr ChoiceBox kChoiceBoxes[] = {
    {promoteId::lycos, &PromotionChoices::lycos},
    {promoteId::magellan, &PromotionChoices::magellan},
    {promoteId::searchHound, &PromotionChoices::searchHound},
    {promoteId::altaVista, &PromotionChoices::altaVista},
    {promoteId::excite, &PromotionChoices::excite},
    {promoteId::webCrawler, &PromotionChoices::webCrawler},
    {promoteId::ffaLinkPages, &PromotionChoices::ffaLinkPages},
    {promoteId::awards, &PromotionChoices::awards},
    {promoteId::marketingCourse, &PromotionChoices::marketingCourse},
    {promoteId::newsletter, &PromotionChoices::newsletter},
};

} // namespace

// Returns the same constexpr template the constructor builds from.
const platform::DialogTemplate& promotionLinksTemplate() { return promoteTemplate; }

// Both folders start as OutputDir::standardFolder(); the setters can replace them later, and OnOK
// reads the current values on each run.
CPromoteDlg::CPromoteDlg(QWidget* parent)
    : QDialog(parent), workFolder_(OutputDir::standardFolder()), siteFolder_(OutputDir::standardFolder())
{
    // This must come first: every later call looks up controls by id in what it built.
    platform::buildDialog(*this, promoteTemplate);
    // Check boxes whole and captions that fit, as in every other dialog.
    platform::fitControls(*this, promoteTemplate);
    platform::setTabOrder(*this, kTabOrder);
    // Only the tooltip is set; the box keeps the unticked state it was built with.
    platform::control<QCheckBox>(*this, promoteId::indexNow)
        ->setToolTip("When ticked, Enter in an address box also sends the addresses of the phone-ready pages to "
                     "api.indexnow.org, which passes them to Bing, Yandex, Seznam, Naver and Yep. Upload the site "
                     "first: they check the key file on it.");
    platform::onClicked(*this, promoteId::submit, [this] { OnOK(); });
    platform::onClicked(*this, promoteId::close, [this] { reject(); });
    // Called last, once every control exists and the tab order is set.
    OnInitDialog();
}

void CPromoteDlg::OnInitDialog()
{
    // The pairs point into `initial`, which lives until the end of this method.
    const PromotionForm initial = initialPromotionForm();
    const std::pair<int, const std::string*> texts[] = {
        {promoteId::name, &initial.formName},
        {promoteId::email, &initial.formEmail},
        {promoteId::url, &initial.formUrl},
        {promoteId::title, &initial.formTitle},
        {promoteId::description, &initial.formDescription},
        {promoteId::keyword1, &initial.formKeyword1},
        {promoteId::keyword2, &initial.formKeyword2},
        {promoteId::keyword3, &initial.formKeyword3},
    };
    // All eight edits, hidden ones included, get their text and this dialog as an event filter, so
    // eventFilter sees their focus events.
    for (const auto& [id, text] : texts) {
        platform::setControlText(*this, id, *text);
        platform::control<QLineEdit>(*this, id)->installEventFilter(this);
    }
    // The boxes take whatever PromotionChoices::all() holds for each member.
    const PromotionChoices all = PromotionChoices::all();
    for (const ChoiceBox& box : kChoiceBoxes)
        platform::setChecked(*this, box.id, all.*box.choice);
    // The first box in keyboard order takes the focus.
    platform::control<QLineEdit>(*this, kTabOrder[0])->setFocus();
}

bool CPromoteDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only FocusIn on a QLineEdit is acted on; every other event passes straight to the base
    // class.
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // After the box has taken the focus (which selects all and moves to the end), keep
            // the selection but show the text from its start.
            QMetaObject::invokeMethod(
                edit,
                [edit] {
                    // This runs only when the whole text is selected. setSelection(length,
                    // -length) selects the same text backwards, leaving the cursor at 0; for 30
                    // characters, setSelection(30, -30).
                    if (edit->hasSelectedText() && edit->selectedText() == edit->text())
                        edit->setSelection(static_cast<int>(edit->text().size()),
                                           -static_cast<int>(edit->text().size()));
                },
                Qt::QueuedConnection);
        }
    }
    // The base result is returned, so this filter never consumes an event.
    return QDialog::eventFilter(watched, event);
}

void CPromoteDlg::OnOK()
{
    // The hidden url and keyword1/keyword2 boxes are read as well and still hold what OnInitDialog
    // put in them.
    PromotionForm form;
    form.formName = platform::controlText(*this, promoteId::name);
    form.formEmail = platform::controlText(*this, promoteId::email);
    form.formUrl = platform::controlText(*this, promoteId::url);
    form.formTitle = platform::controlText(*this, promoteId::title);
    form.formDescription = platform::controlText(*this, promoteId::description);
    form.formKeyword1 = platform::controlText(*this, promoteId::keyword1);
    form.formKeyword2 = platform::controlText(*this, promoteId::keyword2);
    form.formKeyword3 = platform::controlText(*this, promoteId::keyword3);
    // Collects the folders, network settings, the ten box states and the IndexNow tick for this
    // run.
    PromoteSteps steps;
    steps.workFolder = workFolder_;
    steps.network = network_;
    for (const ChoiceBox& box : kChoiceBoxes)
        steps.checked.*box.choice = platform::isChecked(*this, box.id);
    steps.siteFolder = siteFolder_;
    steps.indexNow = platform::isChecked(*this, promoteId::indexNow);
    // promoteSite hands it a report, which opens in the browser with this dialog as parent.
    steps.openReport = [this](const std::string& report) { platform::openInBrowser(this, report); };
    // bar_ is a member, so its state carries from one run to the next while the dialog is open.
    promoteSite(form, bar_, dialogPublishView(*this, promoteId::progress), steps);
}

void CPromoteDlg::keyPressEvent(QKeyEvent* event)
{
    // Both Return and keypad Enter go to runCommand and return early, so QDialog's default-button
    // handling never sees them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        platform::runCommand(this, [this] { OnOK(); });
        return;
    }
    // All other keys, Escape included, get QDialog's usual handling.
    QDialog::keyPressEvent(event);
}

} // namespace velmora
