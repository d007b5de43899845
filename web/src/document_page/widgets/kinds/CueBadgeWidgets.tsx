// The last complete and next upcoming cues: one badge for the whole show, or
// one per visible category laid out in a row when the widget is wider than
// high and in a column otherwise.
import { useEffect, useRef, useState } from "react";

import { categoriesWithVisibility, type CategoryWithVisibility } from "../../../replica/selectors";
import type { Cue } from "../../../replica/types";
import { useSession, useShow } from "../../hooks";
import { Caption, CueBadge } from "./common";
import { findNextUpcomingCue, lastCompleteCue, perCategory, type BadgeItem } from "./cue_badges_model";

function useRunState() {
  const cues = useShow((show) => show.cues);
  const categories = useShow(categoriesWithVisibility);
  const states = useSession((session) => session.cueStandbyStates);
  return { cues, categories, states };
}

const categoryOf = (categories: readonly CategoryWithVisibility[], cue: Cue | undefined) =>
  cue ? categories.find((category) => category.id === cue.cueCategory) : undefined;

function SingleBadge({ caption, cue, categories }: { caption: string; cue: Cue | undefined; categories: readonly CategoryWithVisibility[] }) {
  return (
    <div className="widget-badge-single">
      <Caption>{caption}</Caption>
      <CueBadge category={categoryOf(categories, cue)} cue={cue} none className="cue-badge-large" />
    </div>
  );
}

function useOrientation() {
  const element = useRef<HTMLDivElement>(null);
  const [row, setRow] = useState(true);
  useEffect(() => {
    const node = element.current;
    if (!node) return undefined;
    const observer = new ResizeObserver(() => setRow(node.clientWidth > node.clientHeight));
    observer.observe(node);
    return () => observer.disconnect();
  }, []);
  return { element, row };
}

function BadgeList({ caption, items }: { caption: string; items: BadgeItem[] }) {
  const { element, row } = useOrientation();
  return (
    <div className="widget-badge-list" ref={element} data-orientation={row ? "row" : "column"}>
      <Caption>{caption}</Caption>
      <div className="widget-badge-items">
        {items.map((item) => (
          <CueBadge key={item.category?.id} category={item.category} cue={item.cue} />
        ))}
      </div>
    </div>
  );
}

export function LastCompleteCue() {
  const { cues, categories, states } = useRunState();
  return <SingleBadge caption="Last Complete:" cue={lastCompleteCue(cues, states)} categories={categories} />;
}

export function NextUpcomingCue() {
  const { cues, categories, states } = useRunState();
  return <SingleBadge caption="Next Upcoming:" cue={findNextUpcomingCue(cues, categories, states)} categories={categories} />;
}

export function LastCompleteCuesList() {
  const { cues, categories, states } = useRunState();
  return <BadgeList caption="Last Complete:" items={perCategory(cues, categories, (own) => lastCompleteCue(own, states))} />;
}

export function NextUpcomingCuesList() {
  const { cues, categories, states } = useRunState();
  return (
    <BadgeList
      caption="Next Upcoming:"
      items={perCategory(cues, categories, (own, category) => findNextUpcomingCue(own, category, states))}
    />
  );
}
