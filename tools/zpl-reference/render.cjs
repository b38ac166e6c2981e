// Draws a ZPL file with the reference renderer, for the label tests' comparison:
//   node render.cjs LABEL.zpl OUT.png WIDTH_DOTS HEIGHT_DOTS DOTS_PER_MM
// Writes the first label of the file; exits non-zero with the reason on failure.
const fs = require("node:fs");
const { ready } = require("zpl-renderer-js");

async function main([entrada, saida, largura, altura, dpmm]) {
  const pontosPorMm = Number(dpmm);
  const { api } = await ready;
  const png = await api.zplToBase64Async(
    fs.readFileSync(entrada, "utf8"),
    Number(largura) / pontosPorMm,
    Number(altura) / pontosPorMm,
    pontosPorMm,
  );
  fs.writeFileSync(saida, Buffer.from(png, "base64"));
}

main(process.argv.slice(2)).then(
  () => process.exit(0),
  (erro) => {
    console.error(String(erro));
    process.exit(1);
  },
);
