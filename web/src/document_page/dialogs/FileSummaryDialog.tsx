// "File Summary": how many cues and categories the show has, and the cues of each category.
import { useShow } from "../hooks";
import type { ModalProps } from "../slots";
import { DialogButton, ModalFrame } from "./ModalFrame";

export function FileSummaryDialog({ close }: ModalProps) {
  const cues = useShow((show) => show.cues);
  const categories = useShow((show) => show.cueCategories);
  const counts = new Map<string, number>();
  for (const cue of cues) counts.set(cue.cueCategory, (counts.get(cue.cueCategory) ?? 0) + 1);
  return (
    <ModalFrame title="File Summary" footer={<DialogButton onClick={close}>Close</DialogButton>}>
      <div className="file-summary-totals">
        <div className="file-summary-total">
          Total Cues<strong>{cues.length}</strong>
        </div>
        <div className="file-summary-total">
          Cue Categories<strong>{categories.length}</strong>
        </div>
      </div>
      <h3>Categories</h3>
      <table className="file-summary-table">
        <thead>
          <tr>
            <th aria-label="Colour" />
            <th>Category</th>
            <th>Number of Cues</th>
          </tr>
        </thead>
        <tbody>
          {categories.map((category) => (
            <tr key={category.id}>
              <td>
                <span className="file-summary-dot" style={{ background: category.color }} />
              </td>
              <td>{category.fullName}</td>
              <td>{counts.get(category.id) ?? 0}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </ModalFrame>
  );
}
