// The time of day as 24-hour hours, minutes and seconds, woken at each full second.
import { useWholeSecondClock } from "../../shell/app_bar/AppBarClock";

export function DigitalClock() {
  const now = useWholeSecondClock();
  return (
    <div className="widget-clock">
      <time dateTime={now.toISOString()}>
        {now.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit", second: "2-digit", hourCycle: "h23" })}
      </time>
    </div>
  );
}
