// GO and Back, and the page turns: full-size buttons that act on this
// page's replica (GO, Back) or on the script view (pages).
import { useWidgetHost } from "../widget_host";

export function GoButton() {
  const host = useWidgetHost();
  return (
    <button type="button" className="widget-button widget-go widget-interactive-control" onClick={() => host.performance.performGo()}>
      Go
    </button>
  );
}

export function BackButton() {
  const host = useWidgetHost();
  return (
    <button type="button" className="widget-button widget-back widget-interactive-control" onClick={() => host.performance.performBack()}>
      Back
    </button>
  );
}

export function GoButtonPair() {
  return (
    <div className="widget-pair">
      <BackButton />
      <GoButton />
    </div>
  );
}

export function NextPageButton() {
  const host = useWidgetHost();
  return (
    <button type="button" className="widget-button widget-page-next widget-interactive-control" onClick={() => host.nextPage()}>
      Next Page
    </button>
  );
}

export function PreviousPageButton() {
  const host = useWidgetHost();
  return (
    <button type="button" className="widget-button widget-page-previous widget-interactive-control" onClick={() => host.previousPage()}>
      Previous Page
    </button>
  );
}

export function PageButtonPair() {
  return (
    <div className="widget-pair">
      <PreviousPageButton />
      <NextPageButton />
    </div>
  );
}
