// SPDX-License-Identifier: GPL-3.0-or-later
// WebKitGTK's MiniBrowser driven by its WebKitWebDriver over W3C WebDriver (the classic HTTP
// protocol; the driver has no BiDi), behind the part of Playwright's page interface that the
// scenarios use, so that one set of scenarios runs in every engine. Each page is a window of its
// own in one session; input goes through WebDriver's actions, as real key and pointer events.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const kElement = 'element-6066-11e4-a52e-4f735466cecf';

function freePort() {
    return new Promise((resolve, reject) => {
        const server = net.createServer();
        server.on('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

// Debian puts MiniBrowser under the architecture's library folder.
function miniBrowser() {
    if (process.env.MINIBROWSER)
        return process.env.MINIBROWSER;
    for (const lib of ['/usr/lib', '/usr/libexec']) {
        for (const dir of fs.existsSync(lib) ? fs.readdirSync(lib) : []) {
            for (const api of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
                const candidate = path.join(lib, dir, api, 'MiniBrowser');
                if (fs.existsSync(candidate))
                    return candidate;
            }
        }
    }
    throw new Error('MiniBrowser not found (package webkit2gtk-driver); MINIBROWSER names it');
}

// WebDriver's codes for the keys that Playwright names.
const kKeys = {
    Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009',
    Alt: '\uE00A', Escape: '\uE00C', Space: ' ', PageUp: '\uE00E', PageDown: '\uE00F',
    End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
    ArrowDown: '\uE015', Delete: '\uE017', F10: '\uE03A', Meta: '\uE03D',
};
// The characters that a US keyboard types with Shift, by the key without it.
const kUnshifted = Object.fromEntries(
    [...'~!@#$%^&*()_+{}|:"<>?'].map((c, i) => [c, "`1234567890-=[]\\;',./"[i]]));

function keyCode(name) {
    if (name in kKeys)
        return kKeys[name];
    if ([...name].length === 1)
        return name;
    throw new Error(`WebDriver has no key ${name}`);
}

class Session {
    constructor(base, id) {
        this.url = `${base}/session/${id}`;
        this.current = null; // the window commands go to
    }

    async send(method, route, body) {
        const response = await fetch(this.url + route, {
            method,
            headers: { 'content-type': 'application/json' },
            body: body === undefined ? undefined : JSON.stringify(body),
        });
        const answer = await response.json();
        if (!response.ok)
            throw new Error(`${method} ${route}: ${answer.value?.error}: ${answer.value?.message}`);
        return answer.value;
    }

    async on(handle) {
        if (this.current !== handle) {
            await this.send('POST', '/window', { handle });
            this.current = handle;
        }
    }
}

class Keyboard {
    constructor(page) { this.page = page; }

    // 'Shift+Tab', 'Control+a', 'Enter': modifiers down, the key, modifiers up.
    press(combination) {
        const names = combination === '+' ? ['+'] : combination.split('+');
        const codes = names.map(keyCode);
        const actions = [
            ...codes.map((value) => ({ type: 'keyDown', value })),
            ...codes.reverse().map((value) => ({ type: 'keyUp', value })),
        ];
        return this.page.keys(actions);
    }

    // Keys of a US keyboard, with Shift where it needs it, as WebKit's driver presses a key
    // without the Shift that its character needs; a character that is on no key comes as the
    // input method gives it, as Playwright types it too.
    async type(text) {
        for (const c of text) {
            const key = c === '\n' ? kKeys.Enter : kUnshifted[c] ?? c.toLowerCase();
            if (c !== '\n' && !/^[ -~]$/.test(c)) {
                await this.insertText(c);
            } else if (c !== '\n' && (c in kUnshifted || c !== c.toLowerCase())) {
                await this.page.keys([{ type: 'keyDown', value: kKeys.Shift },
                                      { type: 'keyDown', value: key }, { type: 'keyUp', value: key },
                                      { type: 'keyUp', value: kKeys.Shift }]);
            } else {
                await this.page.keys([{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }]);
            }
        }
    }

    // What an on-screen keyboard or an input method gives: text, without keys.
    insertText(text) {
        return this.page.evaluate((t) => document.execCommand('insertText', false, t), text);
    }
}

class Mouse {
    constructor(page) {
        this.page = page;
        this.x = 0;
        this.y = 0;
    }

    move(x, y) {
        this.x = Math.round(x);
        this.y = Math.round(y);
        return this.page.pointer('mouse', [{ type: 'pointerMove', x: this.x, y: this.y }]);
    }

    click(x, y, { button = 'left' } = {}) {
        this.x = Math.round(x);
        this.y = Math.round(y);
        const b = { left: 0, middle: 1, right: 2 }[button];
        // WebKit keeps a button other than the left one held after its release, whatever the
        // driver is told: from then on a left click comes with it held too. The session is
        // made anew when the test's pages close.
        if (b !== 0)
            this.page.session.buttonHeld = true;
        return this.page.pointer('mouse', [
            { type: 'pointerMove', x: this.x, y: this.y },
            { type: 'pointerDown', button: b }, { type: 'pointerUp', button: b },
        ]);
    }

    wheel(deltaX, deltaY) {
        return this.page.session.send('POST', '/actions', {
            actions: [{
                type: 'wheel', id: 'wheel',
                actions: [{ type: 'scroll', x: this.x, y: this.y, deltaX, deltaY }],
            }],
        });
    }
}

// WebKitGTK turns WebDriver's touch pointer into mouse events: a tap is a click.
class Touchscreen {
    constructor(page) { this.page = page; }

    tap(x, y) { return this.page.mouse.click(x, y); }
}

class Context {
    constructor(browser, options) {
        this.browser = browser;
        this.options = options;
        this.pages = [];
    }

    async newPage() {
        const session = this.browser.session;
        const { handle } = await session.send('POST', '/window/new', { type: 'window' });
        const page = new Page(this, handle);
        await page.resize(this.options.viewport ?? { width: 1024, height: 768 });
        this.pages.push(page);
        return page;
    }

    async close() {
        this.browser.open.delete(this);
        for (const page of this.pages.splice(0))
            await page.close();
    }
}

class Page {
    constructor(context, handle) {
        this.ctx = context;
        this.session = context.browser.session;
        this.handle = handle;
        this.keyboard = new Keyboard(this);
        this.mouse = new Mouse(this);
        this.touchscreen = new Touchscreen(this);
        this.errors = [];
        this.address = 'about:blank';
    }

    context() { return this.ctx; }

    // Playwright's events: the page's errors are read by hooks in the page; file choosers and
    // downloads do not reach a WebDriver client.
    on() {}

    async command(method, route, body) {
        await this.session.on(this.handle);
        return this.session.send(method, route, body);
    }

    // The window's outer size that gives the viewport asked for.
    async resize({ width, height }) {
        await this.command('POST', '/window/rect', { width, height });
        const [w, h] = await this.evaluate(() => [innerWidth, innerHeight]);
        await this.command('POST', '/window/rect', { width: 2 * width - w, height: 2 * height - h });
    }

    async goto(url) {
        await this.command('POST', '/url', { url });
        this.address = url;
    }

    url() { return this.address; }

    title() { return this.evaluate(() => document.title); }

    // The driver needs a window to stand in, so it goes back to the session's first one.
    async close() {
        await this.command('DELETE', '/window');
        this.session.current = null;
        await this.session.on(this.session.home);
    }

    keys(actions) {
        return this.command('POST', '/actions',
                            { actions: [{ type: 'key', id: 'keyboard', actions }] });
    }

    pointer(pointerType, actions) {
        return this.command('POST', '/actions', {
            actions: [{ type: 'pointer', id: pointerType, parameters: { pointerType }, actions }],
        });
    }

    // Functions run in the page with one JSON argument; what they return comes back as JSON.
    evaluate(fn, arg) {
        return this.command('POST', '/execute/sync', {
            script: `return (${fn})(arguments[0]);`, args: [arg ?? null],
        });
    }

    $eval(selector, fn, arg) {
        return this.command('POST', '/execute/sync', {
            script: `const e = document.querySelector(arguments[0]);
                     if (!e) throw new Error('no element ' + arguments[0]);
                     return (${fn})(e, arguments[1]);`,
            args: [selector, arg ?? null],
        });
    }

    $$eval(selector, fn, arg) {
        return this.command('POST', '/execute/sync', {
            script: `return (${fn})([...document.querySelectorAll(arguments[0])], arguments[1]);`,
            args: [selector, arg ?? null],
        });
    }

    async waitForFunction(fn, arg, { timeout = 30000 } = {}) {
        const end = Date.now() + timeout;
        for (;;) {
            const value = await this.evaluate(fn, arg);
            if (value)
                return value;
            if (Date.now() > end)
                throw new Error(`waitForFunction timed out after ${timeout} ms: ${fn}`);
            await sleep(20);
        }
    }

    waitForSelector(selector, { timeout = 30000 } = {}) {
        return this.waitForFunction((s) => {
            const e = document.querySelector(s);
            return e !== null && e.getClientRects().length > 0;
        }, selector, { timeout });
    }

    waitForTimeout(ms) { return sleep(ms); }

    isVisible(selector) {
        return this.evaluate((s) => {
            const e = document.querySelector(s);
            return e !== null && e.getClientRects().length > 0 &&
                getComputedStyle(e).visibility !== 'hidden';
        }, selector);
    }

    textContent(selector) { return this.$eval(selector, (e) => e.textContent); }
    inputValue(selector) { return this.$eval(selector, (e) => e.value); }
    getAttribute(selector, name) { return this.$eval(selector, (e, n) => e.getAttribute(n), name); }
    focus(selector) { return this.$eval(selector, (e) => { e.focus(); }); }

    // The point where a pointer would take the element, scrolled into view first.
    point(selector, position) {
        return this.$eval(selector, (e, at) => {
            const view = document.documentElement;
            let r = e.getBoundingClientRect();
            if (r.left < 0 || r.top < 0 || r.right > view.clientWidth || r.bottom > view.clientHeight) {
                e.scrollIntoView({ block: 'center', inline: 'center' });
                r = e.getBoundingClientRect();
            }
            return at ? [r.left + at.x, r.top + at.y] : [r.left + r.width / 2, r.top + r.height / 2];
        }, position);
    }

    async click(selector, { button = 'left', position, timeout } = {}) {
        const click = async () => {
            const [x, y] = await this.point(selector, position);
            await this.mouse.click(x, y, { button });
        };
        if (timeout === undefined)
            return click();
        return Promise.race([click(), sleep(timeout).then(() => {
            throw new Error(`click ${selector} timed out`);
        })]);
    }

    async tap(selector) {
        const [x, y] = await this.point(selector);
        await this.touchscreen.tap(x, y);
    }

    // As Playwright fills a field: the whole text at once, one input event.
    fill(selector, value) {
        return this.$eval(selector, (e, text) => {
            e.focus();
            e.value = text;
            e.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: text }));
        }, value);
    }

    // Files given to a file input as its chooser would, by the driver's own upload: one path,
    // or several, a line each.
    async setInputFiles(selector, files) {
        const element = await this.command('POST', '/element', { using: 'css selector', value: selector });
        await this.command('POST', `/element/${element[kElement]}/value`,
                           { text: [files].flat().join('\n') });
    }

    async selectOption(selector, value) {
        await this.$eval(selector, (e, v) => {
            e.value = v;
            e.dispatchEvent(new Event('change', { bubbles: true }));
        }, value);
    }

    // The engine's own computed role and name of the element a selector finds.
    async computed(selector) {
        const element = await this.command('POST', '/element', { using: 'css selector', value: selector });
        const id = element[kElement];
        return {
            role: await this.command('GET', `/element/${id}/computedrole`),
            name: await this.command('GET', `/element/${id}/computedlabel`),
        };
    }

    async screenshot() {
        return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
    }
}

// One WebKitWebDriver for the whole test file, with one MiniBrowser session at a time.
export async function launchWebKit() {
    const port = await freePort();
    const driver = spawn(process.env.WEBKIT_WEBDRIVER ?? 'WebKitWebDriver', [`--port=${port}`],
                         { stdio: ['ignore', 'ignore', 'inherit'] });
    const base = `http://127.0.0.1:${port}`;
    for (let i = 0; ; ++i) {
        try {
            if ((await fetch(`${base}/status`)).ok)
                break;
        } catch {
            if (i > 200)
                throw new Error('WebKitWebDriver did not start');
        }
        await sleep(25);
    }
    async function newSession() {
        const response = await fetch(`${base}/session`, {
            method: 'POST',
            headers: { 'content-type': 'application/json' },
            body: JSON.stringify({
                capabilities: {
                    alwaysMatch: {
                        browserName: 'MiniBrowser',
                        'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
                    },
                },
            }),
        });
        const { value } = await response.json();
        if (!response.ok) {
            driver.kill();
            throw new Error(`no WebKit session: ${value.message}`);
        }
        const session = new Session(base, value.sessionId);
        // The session's first window stays open and unused, so that closing a page never ends it.
        session.home = session.current = await session.send('GET', '/window');
        return session;
    }
    const endSession = (session) => fetch(session.url, { method: 'DELETE' }).catch(() => {});
    const browser = {
        session: await newSession(),
        open: new Set(),
        contexts: () => [...browser.open],
        newContext: async (options = {}) => {
            if (browser.open.size === 0 && browser.session.buttonHeld) {
                await endSession(browser.session);
                browser.session = await newSession();
            }
            const context = new Context(browser, options);
            browser.open.add(context);
            return context;
        },
        close: async () => {
            await endSession(browser.session);
            driver.kill();
        },
    };
    return browser;
}
