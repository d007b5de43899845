// The texts the About page shows beside its own: the notices of the pages'
// libraries, generated when the pages are built, and the fixed notice of
// the PDF viewer that the pages serve beside them.
import exportFontLicense from "../../assets/fonts/DejaVuSans.LICENSE.txt?raw";

export const PAGE_NOTICES_URL = "../../notices/page-libraries.txt";
export const CORE_NOTICES_URL = "../../notices/core-libraries.html";

export const PDF_VIEWER_NOTICE = `------------------------------------------------------------------------
PDF.js (pdfjs-dist), the PDF viewer of the script window
License: Apache-2.0

Copyright Mozilla Foundation and the PDF.js contributors.

Licensed under the Apache License, Version 2.0 (the "License"); you may not
use this file except in compliance with the License. You may obtain a copy of
the License at http://www.apache.org/licenses/LICENSE-2.0

Unless required by applicable law or agreed to in writing, software
distributed under the License is distributed on an "AS IS" BASIS, WITHOUT
WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied. See the
License for the specific language governing permissions and limitations under
the License.
`;

// The font the PDF export embeds, served with the pages.
export const EXPORT_FONT_NOTICE = `------------------------------------------------------------------------
${exportFontLicense}`;

// The shown and copied text: the generated notices, a line break, the
// viewer's notice and the export font's (only the last three when the
// generated file could not be fetched).
export function pageNoticesText(generated: string | null): string {
  return `${generated ?? ""}\n${PDF_VIEWER_NOTICE}${EXPORT_FONT_NOTICE}`;
}

export async function fetchPageNotices(): Promise<string | null> {
  try {
    const response = await fetch(PAGE_NOTICES_URL);
    return response.ok ? await response.text() : null;
  } catch {
    return null;
  }
}
