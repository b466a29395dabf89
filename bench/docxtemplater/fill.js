// docxtemplater filling the benchmark's documents: node fill.js DIR NAME:ITERATIONS...
// For each NAME, DIR/NAME-tags.docx holds tags {f1}, {f2}... where the engine's copy holds
// anchors. Each document is filled a few times to warm up, then timed per document: read
// the file, fill every tag, generate the deflated package and write it. Prints one JSON
// object: name -> milliseconds per document.
'use strict';
const fs = require('fs');
const path = require('path');
const PizZip = require('pizzip');
const Docxtemplater = require('docxtemplater');

const dir = process.argv[2];
const results = {};
for (const argument of process.argv.slice(3)) {
  const [name, iterationsText] = argument.split(':');
  const iterations = Number(iterationsText);
  const input = path.join(dir, `${name}-tags.docx`);
  const output = path.join(dir, `${name}-tags-out.docx`);
  const data = {};
  for (let k = 1; k <= 50; ++k) data[`f${k}`] = `Значение поля №${k}`;
  const fill = () => {
    const zip = new PizZip(fs.readFileSync(input));
    const doc = new Docxtemplater(zip, { paragraphLoop: true, linebreaks: true });
    doc.render(data);
    fs.writeFileSync(output, zip.generate({ type: 'nodebuffer', compression: 'DEFLATE' }));
  };
  for (let i = 0; i < Math.min(3, iterations); ++i) fill();
  const start = process.hrtime.bigint();
  for (let i = 0; i < iterations; ++i) fill();
  results[name] = Number(process.hrtime.bigint() - start) / 1e6 / iterations;
}
console.log(JSON.stringify(results));
