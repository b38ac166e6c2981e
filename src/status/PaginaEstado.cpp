/*
 * Serves the station's status page as one fixed HTML document held in a byte array. The markup,
 * style and script sit in a single raw string literal, so the HTTP server can answer / without
 * reading any file. Once loaded in a browser, the page's script pulls /api/estado and rebuilds its
 * sections from that JSON every five seconds.
 */
#include "PaginaEstado.h"

namespace status {

// The script builds every element through elemento(), which turns strings into text nodes, so
// names, codes and event messages from the JSON are never parsed as markup. atualizar() replaces
// all sections at once. With an empty linhas array it shows a single notice. On a failed fetch or
// bad JSON it keeps the old sections and prepends another warning paragraph each time. grafico()
// scales bars to the hour's highest count, with a floor of 1: sixty minutes across 600 units give
// slots 10 wide, and 6 boxes against a maximum of 12 draw a bar 65 units high.
QByteArray paginaEstado() {
    // Everything inline: the page works on a plant network with no internet.
    static const QByteArray pagina = QByteArrayLiteral(R"html(<!DOCTYPE html>
<html lang="pt-BR">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Estação: estado</title>
<style>
body { font-family: sans-serif; margin: 0.5em; background: #f4f4f4; color: #222; }
section { background: #fff; border-radius: 6px; padding: 0.6em; margin-bottom: 0.8em; }
h1 { font-size: 1.3em; margin: 0.2em 0; }
h2 { font-size: 1.05em; margin: 0.3em 0; }
.estado { font-weight: bold; }
.rodando { color: #070; } .parada { color: #c00; }
svg { width: 100%; height: auto; background: #fafafa; }
table { border-collapse: collapse; width: 100%; font-size: 0.9em; }
td, th { border-bottom: 1px solid #ddd; padding: 0.2em 0.3em; text-align: left;
         overflow-wrap: anywhere; }
</style>
</head>
<body>
<div id="linhas">Carregando…</div>
<script>
"use strict";
function texto(t) { return document.createTextNode(t); }
function elemento(nome, filhos, atributos) {
  const e = document.createElement(nome);
  for (const f of filhos || []) e.appendChild(typeof f === "string" ? texto(f) : f);
  for (const [k, v] of Object.entries(atributos || {})) e.setAttribute(k, v);
  return e;
}
function grafico(porMinuto) {
  const ns = "http://www.w3.org/2000/svg", largura = 600, altura = 150;
  const svg = document.createElementNS(ns, "svg");
  svg.setAttribute("viewBox", "0 0 " + largura + " " + altura);
  svg.setAttribute("id", "grafico-caixas");
  const maximo = Math.max(1, ...porMinuto), passo = largura / porMinuto.length;
  porMinuto.forEach((n, i) => {
    const h = (altura - 20) * n / maximo, barra = document.createElementNS(ns, "rect");
    barra.setAttribute("x", i * passo + 1); barra.setAttribute("width", passo - 2);
    barra.setAttribute("y", altura - 10 - h); barra.setAttribute("height", h);
    barra.setAttribute("fill", "#3a7bd5");
    const dica = document.createElementNS(ns, "title");
    dica.textContent = n + " caixas"; barra.appendChild(dica);
    svg.appendChild(barra);
  });
  const legenda = document.createElementNS(ns, "text");
  legenda.setAttribute("x", 4); legenda.setAttribute("y", 18); legenda.setAttribute("font-size", 18);
  legenda.textContent = "máximo " + maximo + " caixas/min";
  svg.appendChild(legenda);
  return svg;
}
function linha(l) {
  const rodando = l.producaoRodando;
  const erros = Object.entries(l.desfechos).map(([c, n]) => elemento("tr", [elemento("td", [c]), elemento("td", [String(n)])]));
  const eventos = l.ultimosEventos.map(e => elemento("tr", [elemento("td", [e.quando.replace("T", " ")]), elemento("td", [e.mensagem])],
                                                    e.cor ? {style: "background:" + e.cor} : {}));
  const dispositivos = Object.entries(l.dispositivos).map(([d, s]) => d + ": " + s).join(", ");
  return elemento("section", [
    elemento("h1", ["Estação " + l.estacao + ", linha " + l.linha]),
    elemento("div", ["Produção: ", elemento("span", [rodando ? "rodando" : "parada"], {class: "estado " + (rodando ? "rodando" : "parada")})]),
    elemento("div", ["Última caixa: ", elemento("span", [l.ultimaCaixa ? l.ultimaCaixa.replace("T", " ") : "nenhuma"], {id: "ultima-caixa"})]),
    elemento("div", ["Dispositivos: " + dispositivos]),
    elemento("div", ["Falhas de etiqueta: " + l.falhasEtiqueta]),
    elemento("h2", ["Caixas por minuto (última hora)"]), grafico(l.caixasPorMinuto),
    elemento("h2", ["Registros por código"]), elemento("table", erros),
    elemento("h2", ["Últimos eventos"]), elemento("table", eventos, {id: "ultimos-eventos"})]);
}
async function atualizar() {
  try {
    const estado = await (await fetch("/api/estado", {cache: "no-store"})).json();
    const alvo = document.getElementById("linhas");
    alvo.replaceChildren(...(estado.linhas.length ? estado.linhas.map(linha) : [texto("Nenhuma linha rodou desde o início da estação.")]));
  } catch (erro) {
    document.getElementById("linhas").prepend(elemento("p", ["Sem resposta da estação: " + erro]));
  }
}
atualizar();
setInterval(atualizar, 5000);
</script>
</body>
</html>
)html");
    // The literal is built into a function-local static at the first call, and each call returns
    // that same content, so the page never changes while the process runs.
    return pagina;
}

}  // namespace status
