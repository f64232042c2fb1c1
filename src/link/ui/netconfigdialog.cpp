/*
 * The network settings dialog. A CardSearch sweeps an address range from a worker thread and
 * reports through callbacks that fill found_ and the result table. Picking a row or finishing a
 * search copies that card into fields_, which ShowFields and TakeFields mirror with the four
 * address edits. The set and read buttons run serial or UDP exchanges through RunWithStatus; their
 * worker-side status reports are posted through statusMail_ instead of touching widgets. done
 * stops the search before the window closes.
 */
#include "link/ui/netconfigdialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "link/responsivejob.h"
#include "link/udplink.h"
#include "platform/atoi.h"
#include "platform/routetable.h"
#include "shell/ui/widgets/resourcetext.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

template <typename W>
W* NetConfigNamed(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// Digits and dots that can still grow into an IPv4 address.
QLineEdit* AddressEdit(int id, QWidget* parent)
{
    // Each octet is 0-255 without a leading zero. Up to three octets may end with a dot and the
    // fourth is optional, so "192.168." can be typed while "256" or "01" cannot.
    static const QRegularExpression shape(QStringLiteral(
        "((25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])\\.){0,3}(25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])?"));
    auto* edit = NetConfigNamed(new QLineEdit(parent), id);
    edit->setValidator(new QRegularExpressionValidator(shape, edit));
    return edit;
}

} // namespace

CNetConfigDialog::CNetConfigDialog(const CNetConfig& fields, const DialogLink& link, QWidget* parent,
                                   std::function<std::optional<QString>()> gateway)
    : QDialog(parent), fields_(fields), link_(link), gateway_(std::move(gateway))
{
    // Without a lookup function the system's default gateway is used.
    if (!gateway_)
        gateway_ = &DefaultGateway;
    setObjectName(QStringLiteral("237"));
    setWindowTitle(QStringLiteral("网络参数设置"));

    // Search.
    auto* searchGroup = new QGroupBox(QStringLiteral("控制卡IP搜索"), this);
    auto* searchGrid = new QGridLayout(searchGroup);
    prefix_ = NetConfigNamed(new QLabel(searchGroup), 1361);
    first_ = NetConfigNamed(new QLineEdit(QStringLiteral("1"), searchGroup), 1360);
    last_ = NetConfigNamed(new QLineEdit(QStringLiteral("255"), searchGroup), 1170);
    for (QLineEdit* host : {first_, last_}) {
        // Up to three digits each, so 999 can be typed; no range check happens here.
        host->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), host));
        host->setMaximumWidth(host->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    }
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("搜索网段:"), searchGroup));
    range->addWidget(prefix_);
    range->addWidget(first_);
    range->addWidget(new QLabel(QStringLiteral("--"), searchGroup));
    range->addWidget(last_);
    range->addStretch();
    searchGrid->addLayout(range, 0, 0, 1, 3);
    auto* localGateway = NetConfigNamed(new QPushButton(QStringLiteral("获取本地网关"), searchGroup), 1136);
    searchButton_ = NetConfigNamed(new QPushButton(QStringLiteral("搜索"), searchGroup), 1135);
    auto* stop = NetConfigNamed(new QPushButton(QStringLiteral("停止搜索"), searchGroup), 1137);
    searchGrid->addWidget(localGateway, 1, 0);
    searchGrid->addWidget(searchButton_, 1, 1);
    searchGrid->addWidget(stop, 1, 2);
    results_ = NetConfigNamed(new QTableWidget(0, 3, searchGroup), 1359);
    // The resource's texts, in the language shown where the table's slots of the same
    // words (1234-1242, which no section of a language file loads) have it.
    const QString gatewayWord = ShownResourceText(QStringLiteral("网关"), 1237);
    results_->setHorizontalHeaderLabels({QStringLiteral("IP"), gatewayWord, QStringLiteral("DNS")});
    for (int c = 0; c < 3; ++c)
        results_->setColumnWidth(c, 95);
    results_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    results_->horizontalHeader()->setSectionsMovable(true);
    results_->horizontalHeader()->setStretchLastSection(true);
    results_->verticalHeader()->hide();
    results_->setShowGrid(true);
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    searchGrid->addWidget(results_, 2, 0, 1, 3);

    // Addresses.
    auto* addressGroup =
        NetConfigNamed(new QGroupBox(ShownResourceText(QStringLiteral("控制卡IP设置"), 1235), this), 1244);
    auto* addressGrid = new QGridLayout(addressGroup);
    linkIP_ = AddressEdit(1346, addressGroup);
    cardIP_ = AddressEdit(1342, addressGroup);
    gatewayEdit_ = AddressEdit(1343, addressGroup);
    dns_ = AddressEdit(1344, addressGroup);
    const std::pair<QString, QLineEdit*> rows[] = {
        {ShownResourceText(QStringLiteral("当前连接IP:"), 1234), linkIP_},
        {QStringLiteral("IP:"), cardIP_},
        {ShownResourceText(QStringLiteral("网关:"), 1237), gatewayEdit_},
        {QStringLiteral("DNS:"), dns_}};
    int row = 0;
    for (const auto& [label, edit] : rows) {
        addressGrid->addWidget(new QLabel(label, addressGroup), row, 0);
        addressGrid->addWidget(edit, row, 1, 1, 2);
        ++row;
    }
    auto* setNet = NetConfigNamed(new QPushButton(ShownResourceText(QStringLiteral("网口设置"), 1239), addressGroup), 1349);
    auto* setSerial =
        NetConfigNamed(new QPushButton(ShownResourceText(QStringLiteral("串口设置"), 1240), addressGroup), 1350);
    auto* readSerial =
        NetConfigNamed(new QPushButton(ShownResourceText(QStringLiteral("串口读取"), 1242), addressGroup), 1131);
    addressGrid->addWidget(setNet, row, 0);
    addressGrid->addWidget(setSerial, row, 1);
    addressGrid->addWidget(readSerial, row, 2);

    progress_ = NetConfigNamed(new QProgressBar(this), 1348);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    status_ = NetConfigNamed(new QLabel(this), 1351);

    auto* buttons = new QDialogButtonBox(this);
    // OK and Cancel in the password dialog's words.
    buttons->addButton(ShownResourceText(QStringLiteral("确定"), 773), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("IDOK"));
    buttons->addButton(ShownResourceText(QStringLiteral("取消"), 774), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("IDCANCEL"));

    auto* root = new QVBoxLayout(this);
    root->addWidget(searchGroup, 1);
    root->addWidget(addressGroup);
    root->addWidget(progress_);
    root->addWidget(status_);
    root->addWidget(buttons);

    search_.OnStatus = [this](int position, const QString& text) { SetStatus(position, text); };
    // Rows are appended to found_ and to the table in the same order, so table row i is found_[i]
    // for OnResultChanged.
    search_.OnFound = [this](const NETPRO& card) {
        found_.append(card);
        const int r = results_->rowCount();
        results_->insertRow(r);
        const QString values[] = {card.IP, card.GW, card.DNS};
        for (int c = 0; c < 3; ++c)
            results_->setItem(r, c, new QTableWidgetItem(values[c]));
    };
    // The first card found fills the fields, even if the user has already picked another row.
    search_.OnSearched = [this](const QList<NETPRO>& found) {
        if (found.isEmpty())
            return;
        TakeCard(found.front());
        ShowFields();
    };
    search_.OnEnded = [this] { searchButton_->setEnabled(true); };

    connect(localGateway, &QPushButton::clicked, this, &CNetConfigDialog::OnLocalGateway);
    connect(searchButton_, &QPushButton::clicked, this, &CNetConfigDialog::OnSearch);
    connect(stop, &QPushButton::clicked, this, &CNetConfigDialog::OnStopSearch);
    connect(setNet, &QPushButton::clicked, this, &CNetConfigDialog::OnSetNet);
    connect(setSerial, &QPushButton::clicked, this, &CNetConfigDialog::OnSetSerial);
    connect(readSerial, &QPushButton::clicked, this, &CNetConfigDialog::OnReadSerial);
    connect(results_, &QTableWidget::currentCellChanged, this, [this](int r) { OnResultChanged(r); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CNetConfigDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNetConfigDialog::reject);

    // Opening.
    ShowFields();
    // A quiet lookup sets only netPrefix_; the label is filled on the next line.
    LookUpGateway(true);
    // The shortest prefix a dotted gateway can give, "1.1.1.", has six characters, so only a
    // prefix that did not come from a lookup is replaced here.
    if (netPrefix_.size() < 6)
        netPrefix_ = QStringLiteral("192.168.1.");
    prefix_->setText(netPrefix_);
    // The list of found cards gives up rows first, so that the window with a window
    // manager's title bar fits an 800 x 600 screen, its buttons on it; it takes them
    // back when the window is made taller.
    const QSize opening = sizeHint().expandedTo(QSize(360, 440));
    resize(opening.width(), std::max(std::min(opening.height(), 520), minimumSizeHint().height()));
    searchButton_->setFocus();
}

CNetConfigDialog::~CNetConfigDialog()
{
    // The search thread is joined before the widgets its callbacks use are destroyed.
    search_.StopAndJoin();
}

void CNetConfigDialog::SetStatus(int position, const QString& text)
{
    progress_->setValue(std::clamp(position, 0, 100));
    status_->setText(text);
}

void CNetConfigDialog::TakeFields()
{
    fields_.LinkIP = linkIP_->text();
    fields_.CardIP = cardIP_->text();
    fields_.Gateway = gatewayEdit_->text();
    fields_.DNS = dns_->text();
}

void CNetConfigDialog::ShowFields()
{
    linkIP_->setText(fields_.LinkIP);
    cardIP_->setText(fields_.CardIP);
    gatewayEdit_->setText(fields_.Gateway);
    dns_->setText(fields_.DNS);
}

void CNetConfigDialog::TakeCard(const NETPRO& card)
{
    // The card's own address becomes the link address too, so later sends go to it.
    fields_.LinkIP = card.IP;
    fields_.CardIP = card.IP;
    fields_.Gateway = card.GW;
    fields_.DNS = card.DNS;
}

void CNetConfigDialog::LookUpGateway(bool quiet)
{
    const std::optional<QString> gateway = gateway_ ? gateway_() : std::nullopt;
    if (!gateway || !IsDottedIPv4(*gateway)) {
        if (!quiet)
            link_.Message(QStringLiteral("没有找到本地网关！"));
        return;
    }
    netPrefix_ = gateway->left(gateway->lastIndexOf(QLatin1Char('.')) + 1);
    if (!quiet) {
        // The label shows the prefix the next search will use.
        prefix_->setText(netPrefix_);
        link_.Message(QStringLiteral("您的本地网关为:%1").arg(*gateway));
    }
}

void CNetConfigDialog::OnLocalGateway()
{
    LookUpGateway(false);
}

void CNetConfigDialog::OnSearch()
{
    if (search_.IsRunning())
        return;
    TakeFields();
    // Read as typed; the range goes unchecked to Begin together with the current prefix.
    const int first = AsciiToInt(first_->text());
    const int last = AsciiToInt(last_->text());
    // Table and list are cleared together, keeping row i and found_[i] the same card.
    results_->setRowCount(0);
    found_.clear();
    search_.SetTimings(link_.timings, pauses_);
    search_.SetCardPort(link_.cardPort);
    const CardSearch::Start started = search_.Begin({netPrefix_, first, last});
    if (started == CardSearch::Start::AlreadyRunning)
        return;
    if (started == CardSearch::Start::NoThread) {
        link_.Message(UiTexts().Text(msg::SystemResourcesShort));
        return;
    }
    // The button is disabled only once a thread has started; OnEnded enables it again. A search
    // without a socket still runs and only adds a message.
    searchButton_->setEnabled(false);
    if (started == CardSearch::Start::StartedWithoutSocket)
        link_.Message(QStringLiteral("Failed to create a socket!"));
}

void CNetConfigDialog::OnStopSearch()
{
    search_.Stop();
}

void CNetConfigDialog::OnResultChanged(int row)
{
    if (row < 0 || row >= found_.size())
        return;
    TakeCard(found_[row]);
    ShowFields();
}

StatusReport CNetConfigDialog::PostedStatus()
{
    // The callable is meant for the worker thread: it posts the update to statusMail_ rather than
    // calling SetStatus directly.
    return [this](int position, const QString& text) {
        statusMail_.Post([this, position, text] { SetStatus(position, text); });
    };
}

void CNetConfigDialog::RunWithStatus(const std::function<void()>& job)
{
    // The mailbox is started before the job can post to it; after the job has ended, Stop and then
    // Deliver run in that order.
    statusMail_.Start();
    RunResponsive(job);
    statusMail_.Stop();
    statusMail_.Deliver();
}

AddressSetRequest CNetConfigDialog::Request() const
{
    return {fields_.LinkIP, fields_.CardIP, fields_.Gateway, fields_.DNS};
}

bool CNetConfigDialog::RunOnSerialPort(const QString& name, const std::function<void()>& job)
{
    // The port is opened and closed on the worker, and the job runs only while it is open. A false
    // result means the failure message has already been shown.
    bool opened = false;
    const LinkTimings timings = link_.timings;
    RunWithStatus([&] {
        port_.SetWriteTimeout(timings.SerialWriteTimeout);
        opened = port_.Open(name);
        if (!opened)
            return;
        job();
        port_.Close();
    });
    if (!opened)
        link_.Message(SlotText(PortOpenFailureSlot(port_)));
    return opened;
}

void CNetConfigDialog::AddressSetFailed(const int (&failureSlot)[5], AddressSetOutcome outcome)
{
    // failureSlot is indexed by the outcome's value, so its five entries follow the enum's order.
    link_.Message(SlotText(failureSlot[int(outcome)]));
    SetStatus(0, QStringLiteral(" "));
}

void CNetConfigDialog::AddressesSet(int doneSlot, const QString& title)
{
    // After a successful set, the link address takes the card address that was just set.
    fields_.LinkIP = fields_.CardIP;
    linkIP_->setText(fields_.LinkIP);
    link_.Message(SlotText(doneSlot), title);
    SetStatus(0, QStringLiteral(" "));
}

void CNetConfigDialog::OnSetNet()
{
    TakeFields();
    const AddressSetRequest request = Request();
    // Net and serial setting report the same outcomes with different text slots.
    const int failureSlot[] = {0, 165, 1245, 1247, 1249};
    // A typing error is told before anything reaches the card.
    if (const AddressSetOutcome bad = CheckAddressSetRequest(request, true); bad != AddressSetOutcome::Done) {
        AddressSetFailed(failureSlot, bad);
        return;
    }
    SetStatus(20, SlotText(1243));
    UdpLink udp;
    // Without a socket the message is shown and SetAddressesUdp still runs with the invalid link.
    if (!udp.Create(link_.timings.UdpAnswerWait(link_.timings.UdpReceiveTimeout), link_.timings.UdpSendTimeout))
        link_.Message(QStringLiteral("Failed to create a socket!"));
    AddressSetOutcome outcome = AddressSetOutcome::GatewayFailed;
    const StatusReport status = PostedStatus();
    const std::uint16_t port = link_.cardPort;
    const NetDialogTimings pauses = pauses_;
    // The lambda uses local copies of the port and pauses; request, udp and status are captured by
    // reference and outlive the job.
    RunWithStatus([&] { outcome = SetAddressesUdp(udp, request, port, pauses, status); });
    udp.Close();
    if (outcome != AddressSetOutcome::Done) {
        AddressSetFailed(failureSlot, outcome);
        return;
    }
    AddressesSet(1251, QStringLiteral("Network settings"));
}

void CNetConfigDialog::OnSetSerial()
{
    TakeFields();
    const AddressSetRequest request = Request();
    const int failureSlot[] = {0, 165, 1255, 1257, 1259};
    if (const AddressSetOutcome bad = CheckAddressSetRequest(request, false); bad != AddressSetOutcome::Done) {
        AddressSetFailed(failureSlot, bad);
        return;
    }
    SetStatus(10, SlotText(1252));
    const QString name = FindDialogCardPort(port_, SerialCheck::NetworkDialog, link_);
    // The bar reaches 20 even when no port was chosen, and stays there on the "NULL" return.
    SetStatus(20, SlotText(1253));
    if (name == QLatin1String("NULL"))
        return;
    AddressSetOutcome outcome = AddressSetOutcome::GatewayFailed;
    const StatusReport status = PostedStatus();
    const LinkTimings timings = link_.timings;
    if (!RunOnSerialPort(name, [&] { outcome = SetAddressesSerial(port_, request, timings, status); }))
        return;
    if (outcome != AddressSetOutcome::Done) {
        AddressSetFailed(failureSlot, outcome);
        return;
    }
    AddressesSet(1261, QStringLiteral("Serial settings"));
}

void CNetConfigDialog::OnReadSerial()
{
    SetStatus(20, SlotText(1272));
    const QString name = FindDialogCardPort(port_, SerialCheck::NetworkDialog, link_);
    SetStatus(40, SlotText(1273));
    if (name == QLatin1String("NULL"))
        return;
    AddressReadOutcome outcome = AddressReadOutcome::NothingRead;
    NETPRO card;
    const StatusReport status = PostedStatus();
    const LinkTimings timings = link_.timings;
    const bool opened = RunOnSerialPort(name, [&] {
        // Runs on the worker, so this report travels through the mailbox.
        status(70, SlotText(1274));
        outcome = ReadAddressesSerial(port_, timings, &card);
    });
    if (!opened)
        return;
    int failure = 0;
    switch (outcome) {
    case AddressReadOutcome::Done: break;
    case AddressReadOutcome::NotOpened:
    // Both outcomes show slot 1278.
    case AddressReadOutcome::NothingRead: failure = 1278; break;
    case AddressReadOutcome::NoIP: failure = 1275; break;
    case AddressReadOutcome::NoGW: failure = 1276; break;
    case AddressReadOutcome::NoDNS: failure = 1277; break;
    }
    if (failure) {
        link_.Message(SlotText(failure));
        SetStatus(0, QStringLiteral(" "));
        return;
    }
    // On success the read card fills the fields, the bar shows 100 during the message, and it is
    // then cleared.
    TakeCard(card);
    SetStatus(100, SlotText(1279));
    link_.Message(SlotText(1280), QStringLiteral("Serial Read"));
    ShowFields();
    SetStatus(0, QStringLiteral(" "));
}

void CNetConfigDialog::accept()
{
    // Edits reach fields_ only through TakeFields, so OK takes them before closing.
    TakeFields();
    QDialog::accept();
}

void CNetConfigDialog::done(int result)
{
    // The search must not outlive the window it reports to.
    search_.StopAndJoin();
    // OK, Cancel and Escape all end here, so every way of closing stops the search and enables the
    // search button again.
    searchButton_->setEnabled(true);
    QDialog::done(result);
}

} // namespace korva
