// SPDX-License-Identifier: GPL-3.0-or-later
// The failure report: a modal alert dialog with the message and its OK button. Reports that
// come while one is open wait their turn; closed tells the machine, whose run control keeps
// the run waiting for a grace after it.
function makeReport(dialog, { text, ok, closed }) {
    const waiting = [];
    const showNext = () => {
        text.textContent = waiting.shift();
        dialog.showModal();
        ok.focus();
    };
    ok.addEventListener('click', () => dialog.close());
    dialog.addEventListener('close', () => {
        closed();
        if (waiting.length > 0)
            showNext();
    });
    return {
        show(message) {
            waiting.push(message);
            if (!dialog.open)
                showNext();
        },
        isOpen: () => dialog.open,
    };
}
