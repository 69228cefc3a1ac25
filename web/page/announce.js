// SPDX-License-Identifier: GPL-3.0-or-later
// Announcements to a screen reader through a live region. The parts of one command are spoken
// as one: a reader cuts off an announcement with the next.
function makeAnnouncer(region) {
    let pending = [];
    return (part) => {
        if (pending.length === 0)
            setTimeout(() => {
                region.textContent = pending.join('. ');
                pending = [];
            });
        pending.push(part);
    };
}
