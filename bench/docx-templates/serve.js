// docx-templates filling one document again and again in one warm process, for
// bench_startup: node serve.js TEMPLATE OUTPUT ANCHORS. The template's commands are {f1} ...
// {fANCHORS} (delimiters { and }, the insertion shorthand). A fill reads the template,
// creates the report and writes OUTPUT; ../serve-fills.js asks for them.
'use strict';
const fs = require('fs');
const { createReport } = require('docx-templates');

const [input, output, anchorsText] = process.argv.slice(2);
const data = {};
for (let k = 1; k <= Number(anchorsText); ++k) data[`f${k}`] = `Значение поля №${k}`;
const fill = async () => {
  const report = await createReport({ template: fs.readFileSync(input), data, cmdDelimiter: ['{', '}'] });
  fs.writeFileSync(output, report);
};
require('../serve-fills.js')(fill);
