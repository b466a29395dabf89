// docxtemplater making many documents in one warm process, as bench_batch compares:
// node batch.js TEMPLATE-tags.docx ANCHORS ROWS OUTDIR. The template is read once; each
// row fills every tag {f1} ... {fANCHORS} with its own values, generates the deflated
// package and writes it. Prints the milliseconds for all rows (after a warm-up of three).
'use strict';
const fs = require('fs');
const path = require('path');
const PizZip = require('pizzip');
const Docxtemplater = require('docxtemplater');

const [input, anchorsText, rowsText, outdir] = process.argv.slice(2);
const anchors = Number(anchorsText);
const rows = Number(rowsText);
fs.mkdirSync(outdir, { recursive: true });
const template = fs.readFileSync(input);
const make = (row) => {
  const data = {};
  for (let k = 1; k <= anchors; ++k) data[`f${k}`] = `Значение ${k} строки ${row}`;
  const doc = new Docxtemplater(new PizZip(template), { paragraphLoop: true, linebreaks: true });
  doc.render(data);
  const bytes = doc.getZip().generate({ type: 'nodebuffer', compression: 'DEFLATE' });
  fs.writeFileSync(path.join(outdir, `Документ ${row}.docx`), bytes);
};
for (let i = 1; i <= 3; ++i) make(i);
const start = process.hrtime.bigint();
for (let row = 1; row <= rows; ++row) make(row);
console.log(Number(process.hrtime.bigint() - start) / 1e6);
