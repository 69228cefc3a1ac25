// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>

namespace zindel {

// Every modal dialog of the program, the file dialogs and the report boxes, runs through
// ExecModal. A test gives the answers in advance: each is handed the next dialog of its class
// once that dialog's own event loop runs, and closes it.
using DialogAnswer = std::function<void(QDialog& dialog)>;

int ExecModal(QDialog& dialog);

// The answer for the next dialog for which fits holds.
void AnswerNextDialog(std::function<bool(const QDialog&)> fits, DialogAnswer answer);
// The answer for a dialog that comes when none of the waiting answers fits it; without one, a
// dialog waits for the user.
void AnswerUnexpectedDialogs(DialogAnswer answer);
// Drops the answers still waiting; gives how many there were.
int DropDialogAnswers();

// The answer for the next dialog of class T, a QMessageBox or a QFileDialog.
template <class T> void AnswerNext(std::function<void(T&)> answer) {
    AnswerNextDialog(
        [](const QDialog& dialog) { return qobject_cast<const T*>(&dialog); },
        [answer = std::move(answer)](QDialog& dialog) { answer(*qobject_cast<T*>(&dialog)); });
}

} // namespace zindel
