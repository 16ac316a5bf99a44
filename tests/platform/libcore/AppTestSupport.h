#pragma once

#include "Messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <functional>

// Records every modal question and answers from a script: the answers are
// taken in order, and a question beyond the script gets the default answer.
class ModalScript
{
public:
    ModalScript() : m_scope([this](const ModalQuestion& q) { return answer(q); }) {}

    void then(ModalAnswer a) { m_answers << a; }
    QList<ModalQuestion> asked;

    int count(ModalKind kind) const
    {
        int n = 0;
        for (const ModalQuestion& q : asked)
            n += q.kind == kind;
        return n;
    }
    const ModalQuestion* last(ModalKind kind) const
    {
        for (qsizetype i = asked.size() - 1; i >= 0; --i) {
            if (asked[i].kind == kind)
                return &asked[i];
        }
        return nullptr;
    }

private:
    ModalAnswer answer(const ModalQuestion& q)
    {
        asked << q;
        return m_answers.isEmpty() ? ModalAnswer() : m_answers.takeFirst();
    }
    QList<ModalAnswer> m_answers;
    ModalHook::Scope m_scope;
};

// Lets events run until done() holds, for work outside this process (a
// started program, a socket); gives up after limitMs.
inline bool processUntil(const std::function<bool()>& done, int limitMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The path of a program built beside the tests.
inline QString siblingProgram(const QString& name)
{
    return QCoreApplication::applicationDirPath() + u'/' + name;
}
