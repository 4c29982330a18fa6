// Records what Qt itself logs (qWarning and the like) while it lives, instead of printing it, so
// that a test can expect the views to stay quiet: a warning such as "commitData called with an
// editor that does not belong to this view" is a fault of the program, not noise. The handler
// that was installed before is put back when the recorder goes.
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class QtMessages {
public:
    QtMessages() {
        texts().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { texts() << text; });
    }
    ~QtMessages() { qInstallMessageHandler(previous_); }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    // Every text logged so far, in order.
    QStringList all() const { return texts(); }
    // The texts that contain the part given.
    QStringList containing(const QString& part) const { return texts().filter(part); }

private:
    // Qt's handler is a plain function: the texts are kept where it can reach them.
    static QStringList& texts() {
        static QStringList logged;
        return logged;
    }

    QtMessageHandler previous_;
};

} // namespace testsupport
