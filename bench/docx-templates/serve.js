// docx-templates filling one document again and again in one warm process, for
// bench_startup: node serve.js TEMPLATE OUTPUT ANCHORS. The template's commands are {f1} ...
// {fANCHORS} (delimiters { and }, the insertion shorthand). Each line N on standard input:
// N fills (read the template, create the report, write OUTPUT); answers one line, the
// milliseconds per fill.
'use strict';
const fs = require('fs');
const readline = require('readline');
const { createReport } = require('docx-templates');

const [input, output, anchorsText] = process.argv.slice(2);
const data = {};
for (let k = 1; k <= Number(anchorsText); ++k) data[`f${k}`] = `Значение поля №${k}`;
const fill = async () => {
  const report = await createReport({ template: fs.readFileSync(input), data, cmdDelimiter: ['{', '}'] });
  fs.writeFileSync(output, report);
};
const lines = readline.createInterface({ input: process.stdin });
(async () => {
  for await (const line of lines) {
    const count = Number(line);
    const start = process.hrtime.bigint();
    for (let i = 0; i < count; ++i) await fill();
    console.log(Number(process.hrtime.bigint() - start) / 1e6 / count);
  }
})();
