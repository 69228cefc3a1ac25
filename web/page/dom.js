// SPDX-License-Identifier: GPL-3.0-or-later
// Making elements and putting them where the layout says.

const byId = (id) => document.getElementById(id);

function make(tag, parent, props = {}, attrs = {}) {
    const el = document.createElement(tag);
    Object.assign(el, props);
    for (const [name, value] of Object.entries(attrs))
        el.setAttribute(name, value);
    parent.append(el);
    return el;
}

// At a rectangle of its parent, in the window's pixels.
function place(el, left, top, width, height) {
    el.classList.add('at');
    Object.assign(el.style, {
        left: left + 'px', top: top + 'px', width: width + 'px', height: height + 'px',
    });
    return el;
}
