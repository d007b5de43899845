// The name a document page shows for its show: the file name without a
// show-file extension (in any case) and without a final ".pdf".
export function documentFileName(fileName: string): string {
  return fileName.replace(/\.shw$/i, "").replace(/\.pdf$/, "");
}
