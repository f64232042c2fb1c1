/*
 * Answers the program's message boxes and file requests from queues a test fills, and records
 * every request in shown or fileRequests. A message box takes the front of answers; with none left
 * it returns IDYES for yes/no buttons and IDOK for the rest. OpenFile and SaveFile both take the
 * front of fileAnswers.
 */
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include <QString>

#include "platform/dialogs.h"

namespace korva {

// Answers from a script, and a record of what was asked.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString text;
        QString caption;
        int buttons;
    };

    std::deque<int> answers;                       // for MessageBox; IDOK when empty
    std::deque<std::optional<QString>> fileAnswers; // for OpenFile/SaveFile; cancel when empty
    std::vector<Shown> shown;
    std::vector<FileRequest> fileRequests;

    int MessageBox(const QString& text, const QString& caption, int buttons, int) override
    {
        shown.push_back({text, caption, buttons});
        if (answers.empty())
            return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QString> OpenFile(const FileRequest& request) override { return NextFile(request); }
    std::optional<QString> SaveFile(const FileRequest& request) override { return NextFile(request); }

private:
    std::optional<QString> NextFile(const FileRequest& request)
    {
        fileRequests.push_back(request);
        // An empty entry cancels this request and is used up, so the next request reads the entry
        // after it; an empty queue cancels without using anything.
        if (fileAnswers.empty() || !fileAnswers.front().has_value()) {
            if (!fileAnswers.empty())
                fileAnswers.pop_front();
            return std::nullopt;
        }
        const QString path = *fileAnswers.front();
        fileAnswers.pop_front();
        return path;
    }
};

} // namespace korva
