// easy-template-x filling one document again and again in one warm process, for
// bench_startup: node serve.js TEMPLATE OUTPUT ANCHORS. The template's tags are {f1} ...
// {fANCHORS}. Each line N on standard input: N fills (read the template, process it, write
// OUTPUT); answers one line, the milliseconds per fill.
'use strict';
const fs = require('fs');
const readline = require('readline');
const { TemplateHandler } = require('easy-template-x');

const [input, output, anchorsText] = process.argv.slice(2);
const data = {};
for (let k = 1; k <= Number(anchorsText); ++k) data[`f${k}`] = `Значение поля №${k}`;
const handler = new TemplateHandler();
const fill = async () => {
  fs.writeFileSync(output, await handler.process(fs.readFileSync(input), data));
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
