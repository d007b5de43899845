// One path on one line, shortened in the middle to the width of its cell
// and recomputed when the cell changes size; the full path is its tooltip.
import { useLayoutEffect, useRef, useState } from "react";

import { measurerFor, middleTruncatePath } from "./middle_truncate";

export function MiddleTruncatedPath({ path }: { path: string }) {
  const cell = useRef<HTMLSpanElement>(null);
  const [shown, setShown] = useState(path);

  useLayoutEffect(() => {
    const element = cell.current;
    if (!element) return undefined;
    const fit = () => {
      const width = element.clientWidth;
      if (width <= 0) return setShown(path);
      const measure = measurerFor(element);
      setShown(middleTruncatePath(path, (text) => measure(text) <= width));
    };
    fit();
    if (typeof ResizeObserver !== "function") return undefined;
    const observer = new ResizeObserver(fit);
    observer.observe(element);
    return () => observer.disconnect();
  }, [path]);

  return (
    <span ref={cell} className="welcome-path" title={path}>
      {shown}
    </span>
  );
}
