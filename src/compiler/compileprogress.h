#pragma once

#include <QString>

namespace korva {

// The progress window as a compile drives it (the view's progress operations).
class CompileProgress {
public:
    virtual ~CompileProgress() = default;
    virtual void ShowProgress() = 0;
    // Adds totalStep to the total bar and dataStep to the data bar; shows the text.
    virtual void StepProgress(int totalStep, int dataStep, const QString& text) = 0;
    virtual void CloseProgress() = 0;
};

// Any object with these three operations (the card link's progress) as a
// CompileProgress.
template <typename Progress>
class CompileProgressOver final : public CompileProgress {
public:
    explicit CompileProgressOver(Progress& progress) : progress_(progress) {}
    void ShowProgress() override { progress_.ShowProgress(); }
    void StepProgress(int totalStep, int dataStep, const QString& text) override
    {
        progress_.StepProgress(totalStep, dataStep, text);
    }
    void CloseProgress() override { progress_.CloseProgress(); }

private:
    Progress& progress_;
};

} // namespace korva
