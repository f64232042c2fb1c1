/*
 * Builds the About box: an icon, two text labels and a default OK button that accepts the dialog.
 * The icon and OK sit at the top edge on either side of the stacked texts, and the dialog's size
 * is fixed.
 */
#include "shell/ui/aboutdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/program.h"
#include "texts/uitexttable.h"

namespace korva {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(UiTexts().Text(582));
    auto* icon = new QLabel(this);
    icon->setPixmap(CProgram::ImageIcon(0).pixmap(32, 32));
    description_ = new QLabel(UiTexts().Text(583), this);
    description_->setObjectName(QStringLiteral("c1180"));
    credit_ = new QLabel(UiTexts().Text(584), this);
    credit_->setObjectName(QStringLiteral("c1181"));
    ok_ = new QPushButton(UiTexts().Text(585), this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(description_);
    texts->addWidget(credit_);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    top->addWidget(ok_, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The fixed size is the layout's own size hint, grown to at least 360 by 90 where the hint is
    // smaller.
    setFixedSize(sizeHint().expandedTo(QSize(360, 90)));
}

} // namespace korva
