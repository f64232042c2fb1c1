#pragma once

#include <QObject>

class QSocketNotifier;

namespace korva {

// Turns SIGTERM, SIGINT and SIGHUP (log-out, kill, Ctrl+C, a closed terminal) into a
// quit of the application, so the program ends through its own exit path and what
// it keeps in the temporary folder goes with it. The handler only writes a byte to a
// socket pair; the quit happens on the event loop. A signal ignored at the start
// stays ignored. One at a time; the signals get their previous action back when it
// goes.
class QuitSignals : public QObject {
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    bool Installed() const { return notifier_ != nullptr; }

private:
    void Drain();

    QSocketNotifier* notifier_ = nullptr;
};

// True from a quit signal until its QuitSignals goes, while no QuitWaits is in
// place: work under way (an open from a slow disk) ends as a Cancel ends it, rather
// than the program's end waiting for it.
bool QuitAsked();

// A save the user asked for, under way: a quit signal that comes meanwhile neither
// cancels it nor ends the program in its middle. The program ends once the last of
// these has gone, the file whole (or its failure told). On the window's thread.
class QuitWaits {
public:
    QuitWaits();
    ~QuitWaits();
    QuitWaits(const QuitWaits&) = delete;
    QuitWaits& operator=(const QuitWaits&) = delete;
};

} // namespace korva
