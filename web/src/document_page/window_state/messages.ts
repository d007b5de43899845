// The page's pop-up messages: information, success and error texts shown at
// the bottom of the page for a few seconds, or until closed when lasting.
import { Store } from "./store";

export type MessageKind = "info" | "success" | "error";

export interface PageMessage {
  id: number;
  kind: MessageKind;
  text: string;
  // Stays until closed (or replaced by the message with the same key).
  lasting: boolean;
  key?: string;
}

export const MESSAGE_SHOWN_MS = 3000;

export class PageMessages {
  readonly store = new Store<readonly PageMessage[]>([]);
  private next = 1;

  show(kind: MessageKind, text: string, options: { lasting?: boolean; key?: string } = {}): void {
    const message: PageMessage = { id: this.next++, kind, text, lasting: options.lasting ?? false, key: options.key };
    this.store.update((shown) => [...shown.filter((m) => options.key === undefined || m.key !== options.key), message]);
    if (!message.lasting) setTimeout(() => this.dismiss(message.id), MESSAGE_SHOWN_MS);
  }

  info(text: string): void {
    this.show("info", text);
  }

  success(text: string): void {
    this.show("success", text);
  }

  error(text: string, options: { lasting?: boolean; key?: string } = {}): void {
    this.show("error", text, options);
  }

  dismiss(id: number): void {
    this.store.update((shown) => (shown.some((m) => m.id === id) ? shown.filter((m) => m.id !== id) : shown));
  }

  dismissKey(key: string): void {
    this.store.update((shown) => (shown.some((m) => m.key === key) ? shown.filter((m) => m.key !== key) : shown));
  }
}
