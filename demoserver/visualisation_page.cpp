/*
 * Builds the single HTML page served for the visualisation and the Content-Security-Policy that
 * admits it. The style and the script are raw string constants. visualisationPage joins them into
 * the document once, and visualisationPagePolicy hashes exactly the same constants. The policy's
 * hash sources therefore match the inline blocks only while both constants are inserted byte for
 * byte, with nothing added inside the style and script tags. The embedded script loads a full
 * snapshot over JSON-RPC and then, each second, fetches the change records newer than the last
 * timestamp it has seen, updating single cells, re-rendering after renames and reloading
 * everything after structural messages.
 */
#include "demoserver/visualisation_page.h"

#include "demoserver/base64.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace demo {

namespace {

// Any edit to this text, even whitespace, changes its hash, and the policy follows automatically
// because it hashes this same constant. The script relies on the .bad class for #status and on
// td.value.changed, whose animation flash() restarts by removing the class, forcing a layout read
// and adding it again.
const char* const kStyle = R"CSS(
:root { color-scheme: light; --accent: #1769aa; --muted: #5f6b76; --line: #d9dee3; }
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.4 "DejaVu Sans", system-ui, sans-serif; background: #f2f4f6; color: #1d2329; }
header { display: flex; align-items: baseline; gap: 16px; padding: 12px 20px; background: var(--accent); color: #fff; }
header h1 { margin: 0; font-size: 20px; font-weight: 600; }
#status { font-size: 13px; opacity: 0.9; }
#status.bad { background: #b3261e; padding: 2px 8px; border-radius: 4px; opacity: 1; }
#bar { display: flex; align-items: center; gap: 12px; padding: 10px 20px; }
#filter { flex: 0 1 320px; padding: 6px 8px; border: 1px solid var(--line); border-radius: 4px; font: inherit; }
#count { color: var(--muted); font-size: 13px; }
#rooms { display: grid; grid-template-columns: repeat(auto-fill, minmax(300px, 1fr)); gap: 14px; align-items: start; padding: 0 20px 20px; }
section { background: #fff; border: 1px solid var(--line); border-radius: 6px; overflow: hidden; }
section h2 { margin: 0; padding: 8px 12px; font-size: 13px; font-weight: 600; color: var(--muted); border-bottom: 1px solid var(--line); overflow-wrap: anywhere; }
table { width: 100%; border-collapse: collapse; }
td { padding: 5px 12px; border-top: 1px solid #eef1f3; vertical-align: top; overflow-wrap: break-word; }
tr:first-child td { border-top: 0; }
td.name { width: 50%; }
td.value { text-align: right; font-weight: 600; }
td.value.changed { animation: changed 1.2s ease-out; }
@keyframes changed { from { background: #ffe7a3; } to { background: transparent; } }
)CSS";

// Server data only ever becomes text nodes (textContent), never markup.
const char* const kScript = R"JS(
'use strict';
(function () {
  const MAX_ROWS = 1500;      // the DOM stays small on a huge tree; the filter narrows it
  const POLL_MS = 1000;
  const MAX_DEPTH = 64;       // location paths: a broken parent chain cannot hang the page
  const OT_VARIABLE = 2, VT_FLOAT = 2;
  const VM_UPDATE = 10603, OM_CHANGENAME = 10404;
  // Messages that add, remove or move objects or change profiles: read everything again.
  const STRUCTURAL = new Set([10401, 10402, 10403, 10601, 10602,
    11301, 11302, 11303, 11304, 11305, 11306, 11307, 11308, 11309]);

  const statusEl = document.getElementById('status');
  const roomsEl = document.getElementById('rooms');
  const filterEl = document.getElementById('filter');
  const countEl = document.getElementById('count');
  let objects = new Map();
  let profiles = {};
  let position = 0;
  let loaded = false;
  const cells = new Map();

  function setStatus(text, bad) {
    statusEl.textContent = text;
    statusEl.className = bad ? 'bad' : '';
    document.body.dataset.state = bad ? 'error' : (loaded ? 'live' : 'loading');
  }

  function el(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  async function call(method, params) {
    const response = await fetch('/api/', {
      method: 'POST', credentials: 'same-origin', cache: 'no-store',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ jsonrpc: '2.0', method: method, params: params || [], id: 1 })
    });
    if (response.status === 401) throw new Error('The server asks for a login.');
    if (!response.ok) throw new Error('The server answered HTTP ' + response.status + '.');
    const answer = await response.json();
    if (answer.error) throw new Error(String(answer.error.message));
    return answer.result;
  }

  async function loadAll() {
    const result = await call('HVT_GetSnapshot');
    const snapshot = typeof result === 'string' ? JSON.parse(result) : result;
    const next = new Map();
    for (const [key, entry] of Object.entries(snapshot.objects || {})) {
      const id = Number(key.slice(2));
      if (Number.isInteger(id) && entry && typeof entry === 'object') next.set(id, entry);
    }
    objects = next;
    profiles = snapshot.profiles || {};
    position = Number(snapshot.timestamp) || 0;
    loaded = true;
    render();
  }

  function locationOf(id) {
    const names = [];
    for (let depth = 0; id && depth < MAX_DEPTH; depth++) {
      const o = objects.get(id);
      if (!o) break;
      names.unshift(String(o.name));
      id = o.parentID;
    }
    return names.length ? names.join(' / ') : '(Root)';
  }

  function profileOf(data) {
    const own = Object.prototype.hasOwnProperty;
    for (const name of [data.customProfile, data.profile])
      if (name && own.call(profiles, name)) return profiles[name];
    return null;
  }

  function formatValue(o) {
    const data = o.data || {};
    const value = data.value;
    const profile = profileOf(data);
    if (value === null || value === undefined) return '';
    if (profile && Array.isArray(profile.associations) && profile.associations.length &&
        typeof value !== 'string') {
      const n = typeof value === 'boolean' ? (value ? 1 : 0) : Number(value);
      let match = null;
      for (const a of profile.associations)
        if (Number(a.value) <= n) match = a;
      if (match && match.name) return String(match.name);
    }
    let text;
    if (typeof value === 'boolean') text = value ? 'true' : 'false';
    else if (typeof value === 'number' && data.type === VT_FLOAT) {
      const digits = profile ? Math.min(Math.max(Number(profile.digits) | 0, 0), 10) : 2;
      text = value.toFixed(digits);
    } else text = String(value);
    return profile ? String(profile.prefix || '') + text + String(profile.suffix || '') : text;
  }

  function render() {
    const filter = filterEl.value.trim().toLowerCase();
    const rows = [];
    for (const [id, o] of objects) {
      if (o.type !== OT_VARIABLE || o.hidden) continue;
      const room = locationOf(o.parentID);
      const name = String(o.name);
      if (filter && !name.toLowerCase().includes(filter) && !room.toLowerCase().includes(filter)) continue;
      rows.push({ id: id, o: o, room: room, name: name });
    }
    rows.sort((a, b) => a.room.localeCompare(b.room) || (a.o.position - b.o.position) ||
      a.name.localeCompare(b.name));
    cells.clear();
    const fragment = document.createDocumentFragment();
    let table = null, room = null, shown = 0;
    for (const row of rows) {
      if (shown === MAX_ROWS) break;
      if (row.room !== room) {
        const section = el('section');
        section.appendChild(el('h2', null, row.room));
        table = el('table');
        section.appendChild(table);
        fragment.appendChild(section);
        room = row.room;
      }
      const tr = el('tr');
      tr.appendChild(el('td', 'name', row.name));
      const cell = el('td', 'value', formatValue(row.o));
      tr.appendChild(cell);
      table.appendChild(tr);
      cells.set(row.id, cell);
      shown++;
    }
    roomsEl.replaceChildren(fragment);
    countEl.textContent = shown < rows.length
      ? shown + ' of ' + rows.length + ' variables shown: narrow the filter'
      : rows.length + (rows.length === 1 ? ' variable' : ' variables');
  }

  function flash(cell) {
    cell.classList.remove('changed');
    void cell.offsetWidth; // restarts the animation
    cell.classList.add('changed');
  }

  async function applyChanges() {
    const records = await call('HVT_GetSnapshotChanges', [position]);
    if (!Array.isArray(records)) throw new Error('The server sent no change list.');
    let structural = false, renamed = false;
    for (const r of records) {
      const stamp = Number(r.TimeStamp);
      if (Number.isFinite(stamp) && stamp > position) position = stamp;
      const o = objects.get(r.SenderID);
      if (r.Message === VM_UPDATE && o && o.data && Array.isArray(r.Data)) {
        o.data.value = r.Data[0];
        const cell = cells.get(r.SenderID);
        if (cell) { cell.textContent = formatValue(o); flash(cell); }
      } else if (r.Message === OM_CHANGENAME && o && Array.isArray(r.Data)) {
        o.name = String(r.Data[0]);
        renamed = true;
      } else if (STRUCTURAL.has(r.Message)) {
        structural = true;
      }
    }
    if (structural) await loadAll();
    else if (renamed) render();
  }

  async function tick() {
    try {
      if (loaded) await applyChanges(); else await loadAll();
      setStatus('Live', false);
    } catch (e) {
      loaded = false; // read everything again once the server answers
      setStatus(String(e && e.message ? e.message : e) + ' Retrying...', true);
    }
    setTimeout(tick, POLL_MS);
  }

  filterEl.addEventListener('input', render);
  setStatus('Loading...', false);
  tick();
})();
)JS";

// CSP hash sources take the base64 of the raw digest, so the 32-byte SHA-256 becomes 44 base64
// characters.
std::string sha256Base64(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest throws instead of producing a policy that would block the page's own script
    // or style.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    return base64Encode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

} // namespace

// The page is built once, on the first call, as a function-local static and returned by reference.
// In the script, object keys lose their first two characters and must then parse as integer ids.
// At most 1500 rows are rendered. A value takes the name of the last profile association whose
// value is at or below it: with associations 0 "Off" and 1 "On", the value 0.5 shows "Off". Float
// digits come from the profile, clamped to 0..10, and default to 2. Any failed poll sets loaded to
// false, so the next tick reloads everything.
const std::string& visualisationPage()
{
    // Nothing may come between the <style> tag and kStyle, or between the <script> tag and
    // kScript, because the browser hashes the exact element text.
    static const std::string page =
        std::string("<!DOCTYPE html>\n"
                    "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                    "<meta name=\"viewport\" content=\"width=device-width, "
                    "initial-scale=1\">\n"
                    "<title>Halvetra Visualization</title>\n<style>") +
        kStyle +
        "</style>\n</head>\n<body>\n"
        "<header><h1>Halvetra Visualization</h1><span id=\"status\"></span></header>\n"
        "<div id=\"bar\"><input id=\"filter\" type=\"search\" "
        "placeholder=\"Filter by name or location\" aria-label=\"Filter\">"
        "<span id=\"count\"></span></div>\n"
        "<main id=\"rooms\"></main>\n<script>" +
        kScript + "</script>\n</body>\n</html>\n";
    return page;
}

// default-src 'none' blocks every kind of resource not listed. connect-src 'self' lets the
// script's fetch of '/api/' reach the same origin, and frame-ancestors 'none' keeps the page out
// of frames.
const std::string& visualisationPagePolicy()
{
    // If sha256Base64 throws, the static stays uninitialised, so the next call tries to build the
    // policy again.
    static const std::string policy = "default-src 'none'; script-src 'sha256-" + sha256Base64(kScript) +
                                      "'; style-src 'sha256-" + sha256Base64(kStyle) +
                                      "'; connect-src 'self'; img-src 'self'; base-uri 'none'; "
                                      "form-action 'none'; frame-ancestors 'none'";
    return policy;
}

} // namespace demo
