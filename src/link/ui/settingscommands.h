#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "link/dialoglink.h"
#include "link/netaddress.h"

class QWidget;

namespace korva {

class CKORVAView;
class QtLinkChoosers;
class SettingsPassword;

// The two commands of the settings menu, each behind the settings password: the
// screen parameters (written to LEDCONFIG.ini) and the network addresses (written
// to NETCONFIG.ini).
class SettingsCommands {
public:
    // The delivered default of the DNS server field.
    static const QString DefaultDns;

    SettingsCommands(CKORVAView& view, QWidget* parent);
    ~SettingsCommands();
    SettingsCommands(const SettingsCommands&) = delete;
    SettingsCommands& operator=(const SettingsCommands&) = delete;

    // Where the password lives; the program's settings by default.
    void SetPassword(const SettingsPassword* password) { password_ = password; }
    // The dialogs' link (messages, port chooser, ports, waits, card port). Without
    // a chooser the real port chooser is shown over the parent.
    void SetLink(const DialogLink& link) { link_ = link; }
    void SetNetPauses(const NetDialogTimings& pauses) { pauses_ = pauses; }
    void SetGatewaySource(std::function<std::optional<QString>()> gateway) { gateway_ = std::move(gateway); }

    void OnSetScreenParameters();
    void OnNetworkSettings();

private:
    DialogLink Link();
    const SettingsPassword& Password();

    CKORVAView& view_;
    QWidget* parent_;
    const SettingsPassword* password_ = nullptr;
    std::unique_ptr<SettingsPassword> ownPassword_;
    DialogLink link_;
    NetDialogTimings pauses_;
    std::function<std::optional<QString>()> gateway_;
    std::unique_ptr<QtLinkChoosers> choosers_;
};

} // namespace korva
