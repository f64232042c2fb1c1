/*
 * Runs the settings menu's two commands on the view. Each asks the settings password first, fills
 * a dialog from the view's fields and, when allowed, writes the results back and has the view
 * write its config file. Password() and Link() supply what the setters left unset: a password
 * object made on first use, and the view's dialogs plus this object's own port choosers. The
 * screen command copies the dialog's record into a copy of the view's LED parameters field by
 * field, then passes it through SetLedParameters instead of assigning it.
 */
#include "link/ui/settingscommands.h"

#include "canvas/korvaview.h"
#include "link/ui/ledparametersetdialog.h"
#include "link/ui/linkchooserdialogs.h"
#include "link/ui/netconfigdialog.h"
#include "link/password.h"
#include "link/ui/passworddialog.h"

namespace korva {

const QString SettingsCommands::DefaultDns = QStringLiteral("114.114.114.114");

SettingsCommands::SettingsCommands(CKORVAView& view, QWidget* parent)
    : view_(view), parent_(parent), choosers_(std::make_unique<QtLinkChoosers>(parent))
{
}

SettingsCommands::~SettingsCommands() = default;

const SettingsPassword& SettingsCommands::Password()
{
    // A password object is made only when SetPassword gave none. It is kept in ownPassword_, so
    // the returned reference lives as long as this object.
    if (!password_) {
        ownPassword_ = std::make_unique<SettingsPassword>();
        password_ = ownPassword_.get();
    }
    return *password_;
}

DialogLink SettingsCommands::Link()
{
    // Starts from the link given by SetLink and fills only its empty dialogs and choosers. A
    // caller's link overrides both, and its other members pass through as they are.
    DialogLink link = link_;
    if (!link.dialogs)
        link.dialogs = view_.dialogs();
    if (!link.choosers)
        link.choosers = choosers_.get();
    return link;
}

void SettingsCommands::OnSetScreenParameters()
{
    const DialogLink link = Link();
    // The value set below is filled whether or not the password was accepted. Only the dialog, the
    // save and the write depend on the answer.
    const bool allowed = AskSettingsPassword(Password(), link.dialogs, parent_);

    ScreenParameterValues values;
    values.record = view_.LedParameters;
    values.ScanType = view_.ScanTypeName;
    values.RowReverse = view_.RowReverse;
    values.DataReverse = view_.DataReverse;
    values.LatchReverse = view_.LatchReverse;
    values.BlankingDouble = view_.BlankDouble;
    values.RedGreenSwap = view_.RedGreenSwap;
    values.LinkIP = view_.NetConfig.LinkIP;

    if (allowed) {
        CLedParameterSetDialog dialog(values, link, parent_);
        // Through the view: an undrawable size is not taken, and a change is one to save.
        CLedParameterSet r = view_.LedParameters;
        // On OK only these seven record fields come from the dialog. Every other field of r keeps
        // the view's current value.
        if (dialog.exec() == QDialog::Accepted) {
            r.LedType = values.record.LedType;
            r.Color = values.record.Color;
            r.ScanFrequency = values.record.ScanFrequency;
            r.ScanText = values.record.ScanText;
            r.WiringText = values.record.WiringText;
            r.LedHeight = values.record.LedHeight;
            r.LedWidth = values.record.LedWidth;
            view_.SetLedParameters(r);
            view_.ScanTypeName = values.ScanType;
            view_.RowReverse = values.RowReverse;
            view_.DataReverse = values.DataReverse;
            view_.LatchReverse = values.LatchReverse;
            view_.BlankDouble = values.BlankingDouble;
            view_.RedGreenSwap = values.RedGreenSwap;
        } else {
            // The send buttons may have put this frequency on the card already.
            r.ScanFrequency = values.record.ScanFrequency;
            view_.SetLedParameters(r);
        }
        // Runs after OK and after Cancel alike, whenever the password was accepted.
        view_.ReadWriteLedConfig("w");
    }
    // Repainted in every case; the canvas takes its scroll size from the screen.
    if (view_.Canvas)
        view_.Canvas->Invalidate();
}

void SettingsCommands::OnNetworkSettings()
{
    const DialogLink link = Link();
    if (!AskSettingsPassword(Password(), link.dialogs, parent_))
        return;

    CNetConfig fields = view_.NetConfig;
    auto orDefault = [](QString& text, const QString& value) {
        if (text.isEmpty())
            text = value;
    };
    // Each empty address field gets a default before the dialog opens. A field that already holds
    // text is kept.
    orDefault(fields.LinkIP, QStringLiteral("192.168.1.108"));
    orDefault(fields.CardIP, QStringLiteral("192.168.1.108"));
    orDefault(fields.Gateway, QStringLiteral("192.168.1.1"));
    orDefault(fields.DNS, DefaultDns);

    // gateway_ and pauses_ come from SetGatewaySource and SetNetPauses. Without the first call, an
    // empty function is passed.
    CNetConfigDialog dialog(fields, link, parent_, gateway_);
    dialog.SetPauses(pauses_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only on OK: the dialog's fields replace the whole network record, then the view writes it.
    // Cancel writes nothing.
    view_.NetConfig = dialog.Fields();
    view_.ReadWriteNetConfig("w");
}

} // namespace korva
