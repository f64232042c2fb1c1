#pragma once

#include <QDialog>

#include "link/linkchoosers.h"

class QListWidget;

namespace korva {

// The port chooser: the ports on which a card answered, in probe order.
class CCOM : public QDialog {
    Q_OBJECT
public:
    CCOM(const QStringList& ports, QWidget* parent = nullptr);
    // The selected item's text; empty until one is selected.
    QString ChosenName() const { return chosen_; }
    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
    QString chosen_;
};

// The drive chooser for two or more removable drives.
class CUSB : public QDialog {
    Q_OBJECT
public:
    CUSB(const QStringList& drives, QWidget* parent = nullptr);
    // The selected drive; "NULL" until one is selected.
    QString ChosenName() const { return chosen_; }
    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
    QString chosen_ = QStringLiteral("NULL");
};

// The choosers as real dialogs over a parent window.
class QtLinkChoosers : public LinkChoosers {
public:
    explicit QtLinkChoosers(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<QString> ChoosePort(const QStringList& ports) override;
    std::optional<QString> ChooseDrive(const QStringList& drives) override;

private:
    QWidget* parent_;
};

} // namespace korva
