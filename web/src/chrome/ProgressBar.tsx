// The pages' progress bar: a rounded track filled from the left to `value`
// percent, or, without a value, a fill that sweeps across while the amount
// of work is unknown.
import type { CSSProperties } from "react";

export interface ProgressBarProps {
  value?: number;
  height?: number;
  style?: CSSProperties;
}

export function clampPercent(value: number): number {
  return Math.min(100, Math.max(0, value));
}

export function ProgressBar({ value, height = 6, style }: ProgressBarProps) {
  const known = value !== undefined && Number.isFinite(value);
  const percent = known ? clampPercent(value) : undefined;
  return (
    <div
      className="progress-bar"
      role="progressbar"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent === undefined ? undefined : Math.round(percent)}
      style={{ height, ...style }}
    >
      <div
        className={percent === undefined ? "progress-bar-fill progress-bar-indeterminate" : "progress-bar-fill"}
        style={percent === undefined ? undefined : { width: `${percent}%` }}
      />
    </div>
  );
}
