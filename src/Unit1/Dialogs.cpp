// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <algorithm>
#include <list>

namespace zindel {

namespace {

struct Waiting {
    std::function<bool(const QDialog&)> fits;
    DialogAnswer answer;
};

// Built on first use and shared by the functions below, like the single fallback in Unexpected.
std::list<Waiting>& Answers() {
    static std::list<Waiting> answers;
    return answers;
}

DialogAnswer& Unexpected() {
    static DialogAnswer answer;
    return answer;
}

} // namespace

// The answer is queued before exec() because exec() blocks; the dialog's own event loop then runs
// it. The oldest fitting entry wins and is used once, otherwise the fallback; with neither, the
// dialog waits for the user.
int ExecModal(QDialog& dialog) {
    DialogAnswer answer = Unexpected();
    auto& answers = Answers();
    const auto fitting = std::find_if(answers.begin(), answers.end(),
                                      [&](const Waiting& w) { return w.fits(dialog); });
    if (fitting != answers.end()) {
        answer = std::move(fitting->answer);
        answers.erase(fitting);
    }
    if (answer)
        QMetaObject::invokeMethod(
            &dialog, [&dialog, answer = std::move(answer)] { answer(dialog); },
            Qt::QueuedConnection);
    return dialog.exec();
}

void AnswerNextDialog(std::function<bool(const QDialog&)> fits, DialogAnswer answer) {
    Answers().push_back({std::move(fits), std::move(answer)});
}

void AnswerUnexpectedDialogs(DialogAnswer answer) {
    Unexpected() = std::move(answer);
}

// Returns how many answers no dialog took; the fallback for unexpected dialogs stays set.
int DropDialogAnswers() {
    const int waiting = static_cast<int>(Answers().size());
    Answers().clear();
    return waiting;
}

} // namespace zindel
