// The tree of help pages: an entry shows its page; an entry with children
// has its own button that opens or closes them.
import { buildTree, type TreeEntry } from "./catalogue";
import { HelpIcon } from "./HelpIcon";

interface HelpTreeProps {
  current: string;
  expanded: Set<string>;
  onShow: (id: string) => void;
  onToggle: (id: string) => void;
}

const TREE = buildTree();

export function HelpTree(props: HelpTreeProps) {
  return (
    <ul className="help-tree" role="tree">
      {TREE.map((entry) => (
        <TreeItem key={entry.page.id} entry={entry} level={0} {...props} />
      ))}
    </ul>
  );
}

function TreeItem({ entry, level, current, expanded, onShow, onToggle }: HelpTreeProps & { entry: TreeEntry; level: number }) {
  const { page, children } = entry;
  const open = expanded.has(page.id);
  const selected = page.id === current;
  return (
    <li role="treeitem" aria-selected={selected} aria-expanded={children.length > 0 ? open : undefined}>
      <div className={selected ? "help-tree-row help-tree-selected" : "help-tree-row"} style={{ paddingLeft: 8 + level * 16 }}>
        <button type="button" className="help-tree-entry" onClick={() => onShow(page.id)} aria-current={selected ? "page" : undefined}>
          <HelpIcon name={page.icon} />
          {page.title}
        </button>
        {children.length > 0 && (
          <button
            type="button"
            className="help-tree-toggle"
            aria-label={`${open ? "Collapse" : "Expand"} ${page.title}`}
            onClick={() => onToggle(page.id)}
          >
            {open ? "▾" : "▸"}
          </button>
        )}
      </div>
      {children.length > 0 && open && (
        <ul role="group">
          {children.map((child) => (
            <TreeItem
              key={child.page.id}
              entry={child}
              level={level + 1}
              current={current}
              expanded={expanded}
              onShow={onShow}
              onToggle={onToggle}
            />
          ))}
        </ul>
      )}
    </li>
  );
}
