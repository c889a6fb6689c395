// Makes one page of the site into a single file that needs nothing beside it:
// every <script src> and <link rel="stylesheet" href> of the page is replaced by
// the file's text inline (the program's script already holds its WebAssembly),
// and a <base> makes the page's links to the rest of the site (those in the
// markup and those its script sets) lead there from where the file is written.
// So it works from the site's download folder and, copied alone anywhere, from
// file:// without a network.
//
//   node single_file.js <site>/<program>.html <site>/download/<program>.html
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const [page_path, output_path] = process.argv.slice(2);
if (!page_path || !output_path) {
    console.error('usage: node single_file.js <page.html> <single file.html>');
    process.exit(2);
}
const page_dir = path.dirname(path.resolve(page_path));
const output_dir = path.dirname(path.resolve(output_path));

function fail(message) {
    console.error(`single_file.js: ${page_path}: ${message}`);
    process.exit(1);
}

// The attributes of a start tag's text, names lower-cased; a bare name is ''.
function attributes_of(tag) {
    const attributes = {};
    const pattern = /([^\s"'<>\/=]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))?/g;
    const inside = tag.replace(/^<[a-zA-Z]+/, '').replace(/\/?>$/, '');
    for (const match of inside.matchAll(pattern))
        attributes[match[1].toLowerCase()] = match[2] ?? match[3] ?? match[4] ?? '';
    return attributes;
}

function is_relative(url) { return !/^(?:[a-zA-Z][a-zA-Z0-9+.-]*:|\/|#|\?)/.test(url); }

function read_beside_page(url, tag) {
    if (!is_relative(url))
        fail(`${tag}: only files of the site can be inlined`);
    const file = path.join(page_dir, decodeURIComponent(url.split(/[?#]/)[0]));
    if (!fs.existsSync(file))
        fail(`${tag}: ${file} not found`);
    return fs.readFileSync(file, 'utf8');
}

// Script text inline ends at the first "</script" whatever the JavaScript
// means by it; "<\/script" is the same text to JavaScript in a string, a
// regular expression, a template or a comment. "<!--" could make the parser
// skip a later "</script>" (its escaped state), and has no such safe spelling
// in every context: refused.
function inline_script_text(text, tag) {
    if (text.includes('<!--'))
        fail(`${tag}: the script holds "<!--", which cannot be inlined safely`);
    return text.replace(/<\/(script)/gi, '<\\/$1');
}

// The same for a style sheet: "</style" ends it; "<\/style" is the same text
// in CSS. A sheet that loads other files would need them inline too.
function inline_style_text(text, tag) {
    if (/url\(\s*['"]?(?!data:)/i.test(text) || /@import/i.test(text))
        fail(`${tag}: the style sheet refers to other files`);
    return text.replace(/<\/(style)/gi, '<\\/$1');
}

// Where the file is written, the site's other pages are elsewhere: the base
// of every relative link, as the page's own folder seen from there.
const site_base = (() => {
    const relative = path.relative(output_dir, page_dir).split(path.sep).join('/');
    return relative === '' ? null : relative + '/';
})();

function inline_script(tag) {
    const attributes = attributes_of(tag.replace(/>[\s\S]*$/, '>'));
    if (attributes.src === undefined)
        return tag;
    for (const timing of ['async', 'defer', 'type'])
        if (attributes[timing] !== undefined)
            fail(`${tag}: only plain scripts, run where they stand, can be inlined`);
    if (!/^<script\b[^>]*>\s*<\/script\s*>$/i.test(tag))
        fail(`${tag}: a script with a source holds text of its own`);
    return `<script>\n${inline_script_text(read_beside_page(attributes.src, tag), tag)}\n</script>`;
}

function inline_style_sheet(tag) {
    const attributes = attributes_of(tag);
    const relations = (attributes.rel || '').toLowerCase().split(/\s+/);
    if (!relations.includes('stylesheet'))
        return other_tag(tag);
    const media = attributes.media === undefined ? '' : ` media="${attributes.media}"`;
    return `<style${media}>\n${
        inline_style_text(read_beside_page(attributes.href, tag), tag)}\n</style>`;
}

// Any other start tag: a link to another page is made relative to the output;
// anything else that loads a file of the site would be missing beside it.
// Any other start tag: the <head> gets the base; a link within the page would
// lead away under it; anything else that loads a file of the site would be
// missing beside the single file.
function other_tag(tag) {
    const name = /^<([a-zA-Z0-9]+)/.exec(tag)[1].toLowerCase();
    const attributes = attributes_of(tag);
    if (name === 'head')
        return site_base === null ? tag : `${tag}\n<base href="${site_base}">`;
    if (name === 'base')
        fail(`${tag}: the page has a base of its own`);
    if (name === 'a') {
        if (site_base !== null && (attributes.href || '').startsWith('#'))
            fail(`${tag}: a link within the page would lead to the site's folder`);
        return tag;
    }
    for (const loads of ['src', 'href', 'poster', 'data'])
        if (attributes[loads] !== undefined && is_relative(attributes[loads]))
            fail(`${tag}: loads a file that would not be in the single file`);
    return tag;
}

// One pass over the page's markup: the text of a script or style element is
// never read as markup, and what is inlined is not scanned again.
const markup =
    /<!--[\s\S]*?-->|<script\b[^>]*>[\s\S]*?<\/script\s*>|<style\b[^>]*>[\s\S]*?<\/style\s*>|<link\b[^>]*>|<[a-zA-Z][a-zA-Z0-9]*\b[^>]*>/gi;
const page = fs.readFileSync(page_path, 'utf8').replace(markup, (tag) => {
    if (tag.startsWith('<!--'))
        return tag;
    if (/^<script\b/i.test(tag))
        return inline_script(tag);
    if (/^<style\b/i.test(tag))
        return tag;
    if (/^<link\b/i.test(tag))
        return inline_style_sheet(tag);
    return other_tag(tag);
});
if (site_base !== null && !page.includes('<base href='))
    fail('no <head> for the base of its links');

fs.mkdirSync(output_dir, {recursive: true});
fs.writeFileSync(output_path, page);
