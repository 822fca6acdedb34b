// Prints SheetJS's text of every formula cell of .xls files, in the lines of
// PoiFormulas.java: file<TAB>path, then f<TAB>sheet<TAB>row<TAB>col<TAB>text, or
// error<TAB>message for a file SheetJS cannot open. Texts escape \, tab, CR and LF.
const XLSX = require("xlsx");
const esc = (s) => String(s).replace(/\\/g, "\\\\").replace(/\t/g, "\\t").replace(/\r/g, "\\r").replace(/\n/g, "\\n");
const out = [];
for (const path of process.argv.slice(2)) {
  out.push("file\t" + path);
  let book;
  try {
    book = XLSX.readFile(path, {cellFormula: true, cellNF: false, cellHTML: false, cellText: false});
  } catch (e) {
    out.push("error\t" + esc(e.message));
    continue;
  }
  for (const name of book.SheetNames) {
    const sheet = book.Sheets[name];
    for (const ref of Object.keys(sheet)) {
      if (ref[0] === "!" || sheet[ref].f === undefined) continue;
      const at = XLSX.utils.decode_cell(ref);
      out.push(["f", esc(name), at.r, at.c, esc(sheet[ref].f)].join("\t"));
    }
  }
}
process.stdout.write(out.join("\n") + "\n");
