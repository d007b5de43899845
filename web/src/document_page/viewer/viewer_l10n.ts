// The viewer's texts (each page's label for assistive technology, the
// annotation editor's labels) in the library's own localisation, made when
// first needed; the page labels are translated only when the page asks,
// after its first paint: formatting one for each of hundreds of pages would
// otherwise delay page 1.
import { GenericL10n } from "./pdfjs_viewer";

type Localization = InstanceType<typeof GenericL10n>;

export class ViewerL10n {
  private made: Localization | undefined;

  private get l10n(): Localization {
    this.made ??= new GenericL10n(undefined);
    return this.made;
  }

  // The library's defaults for a localisation without a language.
  getLanguage(): string {
    return this.made?.getLanguage() ?? "en-us";
  }

  getDirection(): string {
    return this.made?.getDirection() ?? "ltr";
  }

  get(ids: unknown, args: unknown = null): Promise<unknown> {
    return this.l10n.get(ids, args as null);
  }

  translate(element: HTMLElement): Promise<void> {
    return this.l10n.translate(element);
  }

  translateOnce(element: HTMLElement): Promise<void> {
    return this.l10n.translateOnce(element);
  }

  // Pausing and resuming concern translations under way; before the first there are none.
  pause(): void {
    this.made?.pause();
  }

  resume(): void {
    this.made?.resume();
  }

  async destroy(): Promise<void> {
    await this.made?.destroy();
  }
}
