#pragma once

#include <optional>
#include <vector>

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
        for (const Held& held : held_)
            if (held.text == text)
                return IDOK;
        held_.push_back({text, detail, icon});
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

    // How many messages are held, and those held since that count let go (they told of
    // work that is not taken).
    std::size_t Count() const { return held_.size(); }
    void DropFrom(std::size_t count)
    {
        if (count < held_.size())
            held_.resize(count);
    }
    void Drop() { DropFrom(0); }
    // Puts the user's dialogs back and shows what is held.
    void Release(bool show = true)
    {
        if (slot_ == this)
            slot_ = shown_;
        if (show && shown_ && !held_.empty()) {
            QStringList texts;
            QStringList details;
            int icon = MB_ICONNONE;
            for (const Held& held : held_) {
                texts << held.text;
                if (!held.detail.isEmpty())
                    details << held.detail;
                if (held.icon == MB_ICONERROR || icon == MB_ICONNONE)
                    icon = held.icon;
            }
            shown_->DetailedMessageBox(texts.join(QStringLiteral("\n\n")), details.join(QStringLiteral("\n\n")),
                                       QStringLiteral("KORVA"), MB_OK, icon);
        }
        held_.clear();
    }

private:
    struct Held {
        QString text;
        QString detail;
        int icon;
    };
    Dialogs*& slot_;
    Dialogs* shown_;
    std::vector<Held> held_;
};

} // namespace korva
