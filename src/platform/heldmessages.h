#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "platform/dialogs.h"

namespace korva {

// What work would tell while it runs (an open while its window is up, an edit while it
// is judged and made) waits until the work is decided, and then shows in one message;
// the same text told twice shows once. Questions and file choices go through at once.
class HeldMessages : public Dialogs {
public:
    explicit HeldMessages(Dialogs*& slot) : slot_(slot), shown_(slot) { slot = this; }
    ~HeldMessages() override
    {
        if (slot_ == this)
            slot_ = shown_;
    }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    int MessageBox(const QString& text, const QString& caption, int buttons, int icon) override
    {
        return DetailedMessageBox(text, QString(), caption, buttons, icon);
    }
    int DetailedMessageBox(const QString& text, const QString& detail, const QString& caption, int buttons,
                           int icon) override
    {
        // A question cannot wait for its answer.
        if (buttons != MB_OK)
            return shown_ ? shown_->DetailedMessageBox(text, detail, caption, buttons, icon) : IDCANCEL;
        if (!texts_.contains(text)) {
            texts_ << text;
            if (!detail.isEmpty())
                details_ << detail;
        }
        if (icon == MB_ICONERROR || icon_ == MB_ICONNONE)
            icon_ = icon;
        return IDOK;
    }
    std::optional<QString> OpenFile(const FileRequest& request) override
    {
        return shown_ ? shown_->OpenFile(request) : std::nullopt;
    }
    std::optional<QString> SaveFile(const FileRequest& request) override
    {
        return shown_ ? shown_->SaveFile(request) : std::nullopt;
    }

    // Forgets what was held so far (it told of work that is not taken).
    void Drop()
    {
        texts_.clear();
        details_.clear();
        icon_ = MB_ICONNONE;
    }
    // Puts the user's dialogs back and shows what was held.
    void Release(bool show)
    {
        if (slot_ == this)
            slot_ = shown_;
        if (show && shown_ && !texts_.isEmpty())
            shown_->DetailedMessageBox(texts_.join(QStringLiteral("\n\n")), details_.join(QStringLiteral("\n\n")),
                                       QStringLiteral("KORVA"), MB_OK, icon_);
        Drop();
    }

private:
    Dialogs*& slot_;
    Dialogs* shown_;
    QStringList texts_;
    QStringList details_;
    int icon_ = MB_ICONNONE;
};

} // namespace korva
