// What the pages' own code (web/src, tests left out) takes from the web
// engine, read by the TypeScript checker: the engine's functions used as
// values rather than called (a host function called through another object
// loses its receiver: WebKit refuses `{ set: setTimeout }.set(...)` where
// Chromium lets it pass), and every engine global and member the code names,
// so that a test can ask the real engine whether it has them.
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";

import ts from "typescript";

const web = fileURLToPath(new URL("../..", import.meta.url));
const sources = join(web, "src");

// The engine's own declarations: the DOM libraries. (The language's own are
// held to the compiler's target, which the engine meets.)
const fromEngine = (declaration) => /^lib\.(dom|webworker)[\w.]*\.d\.ts$/.test(declaration.getSourceFile().fileName.replace(/^.*\//, ""));

const isFunction = (declaration) =>
  ts.isFunctionDeclaration(declaration) || ts.isMethodSignature(declaration) || ts.isMethodDeclaration(declaration);

const isGlobal = (declaration) =>
  ts.isSourceFile(declaration.parent) || ts.isVariableDeclaration(declaration) || ts.isModuleBlock(declaration.parent);

const isMember = (declaration) =>
  (ts.isPropertySignature(declaration) || ts.isMethodSignature(declaration) || ts.isGetAccessorDeclaration(declaration) || ts.isPropertyDeclaration(declaration)) &&
  ts.isInterfaceDeclaration(declaration.parent);

// The pages' program as the build compiles it, without the tests.
export function pageProgram() {
  const parsed = ts.getParsedCommandLineOfConfigFile(join(web, "tsconfig.build.json"), {}, {
    ...ts.sys,
    onUnRecoverableConfigFileDiagnostic: (diagnostic) => {
      throw new Error(ts.flattenDiagnosticMessageText(diagnostic.messageText, "\n"));
    },
  });
  return ts.createProgram({ rootNames: parsed.fileNames.filter((name) => name.startsWith(sources)), options: parsed.options });
}

function engineDeclarations(symbol, checker) {
  if (!symbol) return [];
  const resolved = symbol.flags & ts.SymbolFlags.Alias ? checker.getAliasedSymbol(symbol) : symbol;
  return (resolved.declarations ?? []).filter(fromEngine);
}

// Whether an expression naming a function calls it, asks its type or reads from it, rather than passing it on.
function usedInPlace(node) {
  const parent = node.parent;
  if (ts.isParenthesizedExpression(parent)) return usedInPlace(parent);
  if ((ts.isCallExpression(parent) || ts.isNewExpression(parent)) && parent.expression === node) return true;
  return ts.isPropertyAccessExpression(parent) && parent.expression === node ? true : ts.isTypeOfExpression(parent);
}

function symbolNamed(node, checker) {
  if (ts.isShorthandPropertyAssignment(node.parent) && node.parent.name === node) return checker.getShorthandAssignmentValueSymbol(node.parent);
  return checker.getSymbolAtLocation(node);
}

// The interfaces a member may live on: where it is declared, then the
// receiver's own type (a member declared on a mixin the engine does not
// expose, such as ParentNode, lives on the receiver's interface).
function ownersOf(access, declarations, checker) {
  const owners = declarations.filter(isMember).map((declaration) => declaration.parent.name.text);
  const type = checker.getApparentType(checker.getTypeAtLocation(access.expression));
  for (const part of type.isUnionOrIntersection() ? type.types : [type]) {
    const name = part.getSymbol()?.getName();
    if (name && !name.startsWith("__")) owners.push(name);
  }
  return [...new Set(owners)];
}

// { unbound: ["file:line text"], globals: [name], members: [{ owners: [interface], member }] }
export function engineUses(program = pageProgram()) {
  const checker = program.getTypeChecker();
  const unbound = [];
  const globals = new Set();
  const members = new Map();
  for (const file of program.getSourceFiles()) {
    if (file.isDeclarationFile || !file.fileName.startsWith(sources)) continue;
    const visit = (node) => {
      if (ts.isPartOfTypeNode(node) || ts.isImportDeclaration(node)) return;
      const access = ts.isPropertyAccessExpression(node);
      const name = ts.isIdentifier(node) && !(ts.isPropertyAccessExpression(node.parent) && node.parent.name === node);
      if ((access || name) && ts.isExpression(node)) {
        const declarations = engineDeclarations(symbolNamed(access ? node.name : node, checker), checker);
        if (declarations.some(isFunction) && !usedInPlace(node)) {
          const { line } = file.getLineAndCharacterOfPosition(node.getStart());
          unbound.push(`${relative(web, file.fileName)}:${line + 1} ${node.getText()}`);
        }
        if (name && declarations.some(isGlobal)) globals.add(node.text);
        if (access && declarations.some(isMember)) {
          const owners = ownersOf(node, declarations, checker);
          members.set(`${owners.join("|")}.${node.name.text}`, { owners, member: node.name.text });
        }
      }
      ts.forEachChild(node, visit);
    };
    visit(file);
  }
  return { unbound, globals: [...globals].sort(), members: [...members.values()] };
}
