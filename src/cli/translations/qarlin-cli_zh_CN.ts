<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CliText</name>
    <message>
        <source>-o goes with --ical.</source>
        <translation>-o 须与 --ical 一起使用。</translation>
    </message>
    <message>
        <source>Write the booked programmes as iCalendar (RFC 5545).</source>
        <translation>将已预约的节目写成 iCalendar（RFC 5545）。</translation>
    </message>
    <message>
        <source>Data folder (default: $QARLIN_DATA_DIR, else ~/.local/share/Qarlin).</source>
        <translation>数据文件夹（默认：$QARLIN_DATA_DIR，否则 ~/.local/share/Qarlin）。</translation>
    </message>
    <message>
        <source>Pretend it is this local time, &quot;YYYY-MM-DD HH:MM[:SS]&quot;.</source>
        <translation>假定现在是此本地时间，格式为“YYYY-MM-DD HH:MM[:SS]”。</translation>
    </message>
    <message>
        <source>Print results as JSON.</source>
        <translation>以 JSON 格式输出结果。</translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation>显示此帮助。</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>显示版本。</translation>
    </message>
    <message>
        <source>no command given; &quot;qarlin-cli --help&quot; lists the commands.</source>
        <translation>未给出命令；“qarlin-cli --help”列出所有命令。</translation>
    </message>
    <message>
        <source>there is no command &quot;%1&quot;; the commands are %2.</source>
        <translation>没有命令“%1”；可用的命令有 %2。</translation>
    </message>
    <message>
        <source>%1 Usage: qarlin-cli %2</source>
        <translation>%1 用法：qarlin-cli %2</translation>
    </message>
    <message>
        <source>missing arguments for %1; usage: qarlin-cli %2</source>
        <translation>%1 缺少参数；用法：qarlin-cli %2</translation>
    </message>
    <message>
        <source>too many arguments for %1; usage: qarlin-cli %2</source>
        <translation>%1 的参数过多；用法：qarlin-cli %2</translation>
    </message>
    <message>
        <source>Usage: qarlin-cli [global options] %1</source>
        <translation>用法：qarlin-cli [全局选项] %1</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>选项：</translation>
    </message>
    <message>
        <source>Global options:</source>
        <translation>全局选项：</translation>
    </message>
    <message>
        <source>Usage: qarlin-cli [global options] COMMAND [arguments]</source>
        <translation>用法：qarlin-cli [全局选项] 命令 [参数]</translation>
    </message>
    <message>
        <source>The programme guide from a terminal, on the same data folder and bookings file (tv.qdx)
as the desktop program.</source>
        <translation>终端里的节目指南，与桌面程序共用同一个数据文件夹和预约文件（tv.qdx）。</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>命令：</translation>
    </message>
    <message>
        <source>&quot;qarlin-cli COMMAND --help&quot; describes one command.</source>
        <translation>“qarlin-cli 命令 --help”说明单个命令。</translation>
    </message>
    <message>
        <source>Exit status: 0 success, 1 the operation failed, 2 a usage error.</source>
        <translation>退出状态：0 成功，1 操作失败，2 用法错误。</translation>
    </message>
    <message>
        <source>export needs its format: qarlin-cli export --xmltv.</source>
        <translation>export 需要指定格式：qarlin-cli export --xmltv。</translation>
    </message>
    <message>
        <source>--week wants the week key of a Monday such as 2011-4-11, not &quot;%1&quot;.</source>
        <translation>--week 需要某个星期一的周键（如 2011-4-11），而不是“%1”。</translation>
    </message>
    <message>
        <source>the week %1 is not installed in %2.</source>
        <translation>%2 中未安装 %1 这一周。</translation>
    </message>
    <message>
        <source>there are no listings to export.</source>
        <translation>没有可导出的节目单。</translation>
    </message>
    <message>
        <source>cannot write the guide.</source>
        <translation>无法写出节目指南。</translation>
    </message>
    <message>
        <source>The installed week (this week&apos;s, else the next) as an XMLTV guide.</source>
        <translation>将已安装的一周（本周，否则下周）导出为 XMLTV 节目指南。</translation>
    </message>
    <message>
        <source>Write XMLTV.</source>
        <translation>写出 XMLTV。</translation>
    </message>
    <message>
        <source>The week key of an installed week, such as 2011-4-11.</source>
        <translation>已安装的某一周的周键，例如 2011-4-11。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no http(s) address.</source>
        <translation>“%1”不是 http(s) 地址。</translation>
    </message>
    <message>
        <source>cannot download the guide from %1.</source>
        <translation>无法从 %1 下载节目指南。</translation>
    </message>
    <message numerus="yes">
        <source>%1  ← %2 &quot;%3&quot;: %n programme(s)</source>
        <translation>
            <numerusform>%1  ← %2 &quot;%3&quot;：%n 个节目</numerusform>
        </translation>
    </message>
    <message>
        <source>catalog channels left empty (%1): %2</source>
        <translation>没有节目的目录频道（%1）：%2</translation>
    </message>
    <message>
        <source>XMLTV channels that fed none (%1):</source>
        <translation>未对应任何目录频道的 XMLTV 频道（%1）：</translation>
    </message>
    <message numerus="yes">
        <source>%1 &quot;%2&quot;: %3 (%n programme(s))</source>
        <translation>
            <numerusform>%1 &quot;%2&quot;：%3（%n 个节目）</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n repeated programme(s) (same channel and start) dropped</source>
        <translation>
            <numerusform>已丢弃 %n 个重复节目（同一频道、同一开始时间）</numerusform>
        </translation>
    </message>
    <message>
        <source>the mapping file %1 does not exist.</source>
        <translation>映射文件 %1 不存在。</translation>
    </message>
    <message>
        <source>--proxy goes with an http(s) address only.</source>
        <translation>--proxy 只能与 http(s) 地址一起使用。</translation>
    </message>
    <message>
        <source>cannot import %1: %2; nothing was installed.</source>
        <translation>无法导入 %1：%2；未安装任何内容。</translation>
    </message>
    <message>
        <source>no channel of %1 maps to a catalog channel; nothing was installed (map them in %2).</source>
        <translation>%1 中没有频道对应到目录频道；未安装任何内容（请在 %2 中设置映射）。</translation>
    </message>
    <message numerus="yes">
        <source>installed the week(s) %1</source>
        <translation>
            <numerusform>已安装以下周：%1</numerusform>
        </translation>
    </message>
    <message>
        <source>Convert an XMLTV guide (plain or gzip) into listing weeks and install them.</source>
        <translation>将 XMLTV 节目指南（纯文本或 gzip）转换为每周节目单并安装。</translation>
    </message>
    <message>
        <source>Channel mapping file, lines &quot;XMLTV id or name = catalog channel&quot; (default: xmltv-channels.ini in the settings folder).</source>
        <translation>频道映射文件，每行为“XMLTV 标识或名称 = 目录频道”（默认：设置文件夹中的 xmltv-channels.ini）。</translation>
    </message>
    <message>
        <source>The proxy for an http(s) address (default: the CarrierProxy setting).</source>
        <translation>http(s) 地址所用的代理（默认：CarrierProxy 设置）。</translation>
    </message>
    <message>
        <source>cannot write %1: %2.</source>
        <translation>无法写入 %1：%2。</translation>
    </message>
    <message>
        <source>The file to write (default: standard output).</source>
        <translation>要写入的文件（默认：标准输出）。</translation>
    </message>
    <message>
        <source>With --json a run that fails prints {&quot;error&quot;: SENTENCE, &quot;exit&quot;: STATUS} on stdout instead of its result.</source>
        <translation>使用 --json 时，失败的运行在标准输出上打印 {&quot;error&quot;: SENTENCE, &quot;exit&quot;: STATUS}，而不是结果。</translation>
    </message>
    <message>
        <source>the command failed.</source>
        <translation>命令失败。</translation>
    </message>
    <message>
        <source>--tz wants an IANA time zone name such as Asia/Shanghai, not &quot;%1&quot;.</source>
        <translation>--tz 须是 Asia/Shanghai 这样的 IANA 时区名，而不是“%1”。</translation>
    </message>
    <message>
        <source>qarlin-cli: the TimeZone setting &quot;%1&quot; in %2 is no known time zone; the system&apos;s zone %3 is used.</source>
        <translation>qarlin-cli：%2 中的 TimeZone 设置“%1”不是已知的时区；改用系统时区 %3。</translation>
    </message>
    <message>
        <source>--now wants a local time &quot;YYYY-MM-DD HH:MM[:SS]&quot; that exists in %1, not &quot;%2&quot;.</source>
        <translation>--now 须是在 %1 中存在的本地时间“YYYY-MM-DD HH:MM[:SS]”，而不是“%2”。</translation>
    </message>
    <message>
        <source>no listings are installed for the week %1 or %2 in %3; &quot;qarlin-cli update&quot; fetches them.</source>
        <translation>%1 和 %2 这两周在 %3 中都没有已安装的节目单；“qarlin-cli update”可以获取。</translation>
    </message>
    <message>
        <source>%1 takes a day: 1 (Monday) to 7 (Sunday), 一 to 日, 周一 to 周日, mon to sun, today, tomorrow or a date YYYY-MM-DD, not &quot;%2&quot;.</source>
        <translation>%1 需要一天：1（周一）到 7（周日）、一到日、周一到周日、mon 到 sun、today、tomorrow 或日期 YYYY-MM-DD，而不是“%2”。</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>no listings are installed for the week %1; the installed weeks are: %2.</source>
        <translation>%1 这一周没有已安装的节目单；已安装的周：%2。</translation>
    </message>
    <message>
        <source>week %1, as asked.</source>
        <translation>%1 这一周，按要求。</translation>
    </message>
    <message>
        <source>week %1, the next week, since the current week %2 is not installed.</source>
        <translation>%1 这一周，即下周，因为本周 %2 没有安装。</translation>
    </message>
    <message>
        <source>week %1, the current week.</source>
        <translation>%1 这一周，即本周。</translation>
    </message>
    <message>
        <source>search needs a piece of a title to look for.</source>
        <translation>search 需要要查找的标题片段。</translation>
    </message>
    <message>
        <source>Every timed row of the week shown whose title contains TEXT (letter case, full-width forms and traditional characters aside) or whose pinyin TEXT spells (syllables or their initials: xwlb finds 新闻联播), in start order; &quot;*&quot; marks a booking, &quot;R&quot; a rule booking.</source>
        <translation>所显示周中标题包含 TEXT（不分大小写、全角半角和繁简体）或其拼音与 TEXT 相符（全拼或首字母：xwlb 可找到新闻联播）的每个定时节目行，按开始时间排序；“*”表示已预订，“R”表示由规则预订。</translation>
    </message>
    <message>
        <source>Only this channel.</source>
        <translation>只限这个频道。</translation>
    </message>
    <message>
        <source>Only this day: 1-7, 一-日, 周一-周日, mon-sun, today, tomorrow, or a date YYYY-MM-DD (which picks its week).</source>
        <translation>只限这一天：1-7、一-日、周一-周日、mon-sun、today、tomorrow，或日期 YYYY-MM-DD（由它选定所在的周）。</translation>
    </message>
    <message>
        <source>--date wants a date as YYYY-MM-DD, not &quot;%1&quot;.</source>
        <translation>--date 需要 YYYY-MM-DD 格式的日期，而不是“%1”。</translation>
    </message>
    <message>
        <source>current week %1, base %2</source>
        <translation>本周 %1，基准 %2</translation>
    </message>
    <message>
        <source>next week    %1, base %2</source>
        <translation>下周 %1，基准 %2</translation>
    </message>
    <message>
        <source>time zone    %1</source>
        <translation>时区         %1</translation>
    </message>
    <message>
        <source>parse needs the week of the file: qarlin-cli parse FILE --week KEY.</source>
        <translation>parse 需要文件所属的周：qarlin-cli parse FILE --week KEY。</translation>
    </message>
    <message>
        <source>cannot read the listing file &quot;%1&quot;.</source>
        <translation>无法读取节目单文件“%1”。</translation>
    </message>
    <message>
        <source>give either --day or --week, not both.</source>
        <translation>--day 和 --week 只能给一个。</translation>
    </message>
    <message>
        <source>--week-key wants the week key of a Monday such as 2011-4-11, not &quot;%1&quot;.</source>
        <translation>--week-key 需要某个周一的周键，例如 2011-4-11，而不是“%1”。</translation>
    </message>
    <message>
        <source>the date %1 does not lie in the week %2.</source>
        <translation>日期 %1 不在 %2 这一周内。</translation>
    </message>
    <message>
        <source>next: %1</source>
        <translation>下一个：%1</translation>
    </message>
    <message>
        <source>The current and next week keys and bases for a date (default: today).</source>
        <translation>某个日期（默认今天）所在的本周和下周的周键与基准。</translation>
    </message>
    <message>
        <source>Any date of the week, YYYY-MM-DD.</source>
        <translation>该周中的任意日期，YYYY-MM-DD。</translation>
    </message>
    <message>
        <source>One listing file read against the week of KEY (its Monday, e.g. 2011-4-11).</source>
        <translation>按 KEY（该周的周一，例如 2011-4-11）所在的周读取一个节目单文件。</translation>
    </message>
    <message>
        <source>The week key of the file&apos;s Monday.</source>
        <translation>文件所属周的周一的周键。</translation>
    </message>
    <message>
        <source>The channel groups and their channels in catalog order.</source>
        <translation>按目录顺序列出频道分组及其频道。</translation>
    </message>
    <message>
        <source>A channel&apos;s rows for today (or a day, or the whole week) of the week shown, which stderr names; &quot;*&quot; marks a booking, &quot;R&quot; a rule booking.</source>
        <translation>一个频道在所显示周中今天（或某一天、或整周）的节目行，所显示的周写在标准错误输出中；“*”表示已预订，“R”表示由规则预订。</translation>
    </message>
    <message>
        <source>1-7, 一-日, 周一-周日, mon-sun, today, tomorrow, or a date YYYY-MM-DD (which picks its week).</source>
        <translation>1-7、一-日、周一-周日、mon-sun、today、tomorrow，或日期 YYYY-MM-DD（由它选定所在的周）。</translation>
    </message>
    <message>
        <source>All seven days.</source>
        <translation>全部七天。</translation>
    </message>
    <message>
        <source>An installed week by the key of its Monday, e.g. 2011-4-11 (default: the current week, else the next).</source>
        <translation>按周一的周键选择一个已安装的周，例如 2011-4-11（默认：本周，没有则下周）。</translation>
    </message>
    <message>
        <source>For every channel, the programme on the air and the next one.</source>
        <translation>每个频道正在播出的节目和下一个节目。</translation>
    </message>
    <message>
        <source>the time is HH:MM or HH:MM:SS as the listings give it, not &quot;%1&quot;.</source>
        <translation>时间应为节目单中的 HH:MM 或 HH:MM:SS，而不是“%1”。</translation>
    </message>
    <message>
        <source>%1 has several programmes in the minute %2 on %3: %4; give the seconds.</source>
        <translation>%1 在 %3 的 %2 这一分钟内有多个节目：%4；请给出秒数。</translation>
    </message>
    <message>
        <source>%1 has no programme at %2 on %3, nor any other that can be booked.</source>
        <translation>%1 在 %3 的 %2 没有节目，也没有其他可预订的节目。</translation>
    </message>
    <message>
        <source>%1 has no programme at %2 on %3; the nearest are: %4.</source>
        <translation>%1 在 %3 的 %2 没有节目；最接近的是：%4。</translation>
    </message>
    <message>
        <source>%1 is not a programme that can be booked.</source>
        <translation>%1 不是可以预订的节目。</translation>
    </message>
    <message>
        <source>%1 %2 is booked by a rule; change the rule (qarlin-cli rules) instead.</source>
        <translation>%1 %2 由规则预订；请修改规则（qarlin-cli rules）。</translation>
    </message>
    <message>
        <source>%1 %2 has already started; --force books it all the same.</source>
        <translation>%1 %2 已经开始；加 --force 仍可预订。</translation>
    </message>
    <message>
        <source>%1 was booked already.</source>
        <translation>%1 已经预订过了。</translation>
    </message>
    <message>
        <source>%1 was not booked.</source>
        <translation>%1 没有预订。</translation>
    </message>
    <message>
        <source>booked %1</source>
        <translation>已预订 %1</translation>
    </message>
    <message>
        <source>cancelled %1</source>
        <translation>已取消 %1</translation>
    </message>
    <message>
        <source>all day</source>
        <translation>全天</translation>
    </message>
    <message>
        <source>every channel</source>
        <translation>所有频道</translation>
    </message>
    <message numerus="yes">
        <source>the rule &quot;%1&quot; books %n programme(s) now.</source>
        <translation>
            <numerusform>规则“%1”现在预订了 %n 个节目。</numerusform>
        </translation>
    </message>
    <message>
        <source>several rules are called &quot;%1&quot;; rename them in the desktop program first.</source>
        <translation>有多个规则名为“%1”；请先在桌面程序中给它们改名。</translation>
    </message>
    <message>
        <source>there is no rule &quot;%1&quot;; the rules are: %2.</source>
        <translation>没有规则“%1”；现有规则：%2。</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>rules add needs --program with a piece of the title to look for.</source>
        <translation>rules add 需要 --program，给出要查找的标题片段。</translation>
    </message>
    <message>
        <source>give both --from and --to, or neither (the whole day).</source>
        <translation>--from 和 --to 要么都给，要么都不给（全天）。</translation>
    </message>
    <message>
        <source>--from and --to are times of day as HH:MM (00:00 to 23:59).</source>
        <translation>--from 和 --to 是 HH:MM 格式的时刻（00:00 到 23:59）。</translation>
    </message>
    <message>
        <source>there is a rule called &quot;%1&quot; already.</source>
        <translation>已经有名为“%1”的规则。</translation>
    </message>
    <message>
        <source>qarlin-cli: note: the window %1-%2 books nothing, since a window does not run past midnight.</source>
        <translation>qarlin-cli: 注意：时段 %1-%2 不会预订任何节目，因为时段不跨越午夜。</translation>
    </message>
    <message>
        <source>--%1 belongs to &quot;rules add&quot;.</source>
        <translation>--%1 只属于“rules add”。</translation>
    </message>
    <message>
        <source>rules takes list, add, remove, enable or disable, not &quot;%1&quot;.</source>
        <translation>rules 接受 list、add、remove、enable 或 disable，而不是“%1”。</translation>
    </message>
    <message>
        <source>rules %1 takes no rule name.</source>
        <translation>rules %1 不接受规则名。</translation>
    </message>
    <message>
        <source>rules add needs the rule&apos;s name: qarlin-cli rules add NAME --program TEXT.</source>
        <translation>rules add 需要规则名：qarlin-cli rules add NAME --program TEXT。</translation>
    </message>
    <message>
        <source>rules %1 needs the rule&apos;s name: qarlin-cli rules %1 NAME.</source>
        <translation>rules %1 需要规则名：qarlin-cli rules %1 NAME。</translation>
    </message>
    <message>
        <source>Book a programme that has already started.</source>
        <translation>预订已经开始的节目。</translation>
    </message>
    <message>
        <source>Cancel your booking of that row (DAY and TIME as for book); saved to tv.qdx.</source>
        <translation>取消你对该行的预订（DAY 和 TIME 同 book）；保存到 tv.qdx。</translation>
    </message>
    <message>
        <source>The booking rules; changes are saved to tv.qdx. After add, enable and disable: how many programmes the rule books now, and the first five.</source>
        <translation>预订规则；修改保存到 tv.qdx。add、enable 和 disable 之后显示该规则现在预订了多少个节目以及前五个。</translation>
    </message>
    <message>
        <source>A piece of the titles to book.</source>
        <translation>要预订的标题片段。</translation>
    </message>
    <message>
        <source>Start of the daily window (with --to).</source>
        <translation>每天时段的开始（与 --to 一起）。</translation>
    </message>
    <message>
        <source>End of the daily window, inclusive.</source>
        <translation>每天时段的结束（含）。</translation>
    </message>
    <message>
        <source>Add the rule switched off.</source>
        <translation>添加时关闭该规则。</translation>
    </message>
    <message>
        <source>qarlin-cli: no desktop notification service answered; reminders are printed here only.</source>
        <translation>qarlin-cli：没有桌面通知服务应答；提醒只在这里显示。</translation>
    </message>
    <message>
        <source>the reminder service could not start.</source>
        <translation>提醒服务无法启动。</translation>
    </message>
    <message>
        <source>qarlin-cli: reminding of %1 booked programmes, each %2 min before it starts; Ctrl-C ends.</source>
        <translation>qarlin-cli：正在提醒 %1 个预订节目，每个在开始前 %2 分钟提醒；按 Ctrl-C 结束。</translation>
    </message>
    <message>
        <source>qarlin-cli: reminding of %1 booked programmes; Ctrl-C ends.</source>
        <translation>qarlin-cli：正在提醒 %1 个预订节目；按 Ctrl-C 结束。</translation>
    </message>
    <message>
        <source>qarlin-cli: the desktop program (process %1) reminds while it runs; reminding resumes when it ends.</source>
        <translation>qarlin-cli：桌面程序（进程 %1）运行期间由它提醒；它结束后这里继续提醒。</translation>
    </message>
    <message>
        <source>qarlin-cli: the desktop program has ended; reminding of %1 booked programmes.</source>
        <translation>qarlin-cli：桌面程序已结束；正在提醒 %1 个预订节目。</translation>
    </message>
    <message>
        <source>qarlin-cli: Ctrl-C ends.</source>
        <translation>qarlin-cli：按 Ctrl-C 结束。</translation>
    </message>
    <message>
        <source>Remind of every booked programme at its start, or ReminderLeadMinutes before it (a desktop notification and a line here with the local time), until interrupted.</source>
        <translation>在每个预订节目开始时（或提前 ReminderLeadMinutes 分钟）提醒（桌面通知，并在这里显示一行带本地时间的提示），直到被中断。</translation>
    </message>
    <message>
        <source>ScheduleArchiveUrl wants an http:// or https:// address with a host, not &quot;%1&quot;.</source>
        <translation>ScheduleArchiveUrl 须是带主机名的 http:// 或 https:// 地址，而不是“%1”。</translation>
    </message>
    <message>
        <source>CarrierProxy wants nothing (no proxy), HOST[:PORT] or a proxy address such as http://10.0.0.172:80, not &quot;%1&quot;.</source>
        <translation>CarrierProxy 须为空（不用代理）、主机[:端口]，或 http://10.0.0.172:80 这样的代理地址，而不是“%1”。</translation>
    </message>
    <message>
        <source>TimeZone wants an IANA time zone name such as Asia/Shanghai (or nothing for the system&apos;s zone), not &quot;%1&quot;.</source>
        <translation>TimeZone 须是 Asia/Shanghai 这样的 IANA 时区名（留空则用系统时区），而不是“%1”。</translation>
    </message>
    <message>
        <source>ReminderLeadMinutes wants a whole number of minutes from 0 to %1, not &quot;%2&quot;.</source>
        <translation>ReminderLeadMinutes 须是 0 到 %1 之间的整数分钟，而不是“%2”。</translation>
    </message>
    <message>
        <source>%1 = %2 (from the settings file)</source>
        <translation>%1 = %2（来自设置文件）</translation>
    </message>
    <message>
        <source>%1 = %2 (from the environment, http_proxy)</source>
        <translation>%1 = %2（来自环境变量 http_proxy）</translation>
    </message>
    <message>
        <source>%1 = %2 (default)</source>
        <translation>%1 = %2（默认值）</translation>
    </message>
    <message>
        <source>Settings file: %1</source>
        <translation>设置文件：%1</translation>
    </message>
    <message>
        <source>usage: qarlin-cli config [get KEY | set KEY VALUE]</source>
        <translation>用法：qarlin-cli config [get 键 | set 键 值]</translation>
    </message>
    <message>
        <source>there is no setting &quot;%1&quot;; the settings are %2.</source>
        <translation>没有名为“%1”的设置；可用的设置有 %2。</translation>
    </message>
    <message>
        <source>could not write %1; the settings were left as they were.</source>
        <translation>无法写入 %1；设置保持原样。</translation>
    </message>
    <message>
        <source>Local time zone, an IANA name such as Asia/Shanghai (default: the TimeZone setting, else the system&apos;s zone).</source>
        <translation>本地时区，Asia/Shanghai 这样的 IANA 名称（默认：TimeZone 设置，否则为系统时区）。</translation>
    </message>
    <message>
        <source>--reload-only downloads nothing, so --url and --proxy do not go with it.</source>
        <translation>--reload-only 不下载任何内容，因此不能与 --url 和 --proxy 一起使用。</translation>
    </message>
    <message>
        <source>--url wants an http:// address of the schedule archive, not &quot;%1&quot;.</source>
        <translation>--url 需要节目压缩包的 http:// 地址，而不是“%1”。</translation>
    </message>
    <message>
        <source>the update left no listings for the week %1 or %2 in %3; the archive held no week that could be installed.</source>
        <translation>更新后 %3 中没有 %1 或 %2 这一周的节目表；压缩包中没有可以安装的一周节目。</translation>
    </message>
    <message>
        <source>the update left no listings for the week %1 or %2 in %3.</source>
        <translation>更新后 %3 中没有 %1 或 %2 这一周的节目表。</translation>
    </message>
    <message>
        <source>installed the week %1</source>
        <translation>已安装 %1 这一周</translation>
    </message>
    <message numerus="yes">
        <source>listings of the week %1 loaded (next week), %n programmes booked</source>
        <translation>
            <numerusform>已载入 %1 这一周的节目表（下周），已预约 %n 个节目</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>listings of the week %1 loaded (this week), %n programmes booked</source>
        <translation>
            <numerusform>已载入 %1 这一周的节目表（本周），已预约 %n 个节目</numerusform>
        </translation>
    </message>
    <message>
        <source>The archive&apos;s address (default: the ScheduleArchiveUrl setting).</source>
        <translation>压缩包的地址（默认：ScheduleArchiveUrl 设置）。</translation>
    </message>
    <message>
        <source>The carrier proxy to try first (default: the CarrierProxy setting; &quot;&quot; for none).</source>
        <translation>先尝试的运营商代理（默认：CarrierProxy 设置；&quot;&quot; 表示不用代理）。</translation>
    </message>
    <message>
        <source>Download nothing; reload what is installed.</source>
        <translation>不下载；重新载入已安装的节目。</translation>
    </message>
    <message>
        <source>Show no progress; failures are still told.</source>
        <translation>不显示进度；失败仍会说明。</translation>
    </message>
    <message>
        <source>cannot open the desktop notifications: %1</source>
        <translation>无法打开桌面通知：%1</translation>
    </message>
    <message>
        <source>cannot write to the standard output: %1.</source>
        <translation>无法写入标准输出：%1。</translation>
    </message>
    <message>
        <source>no usable TimeZone is set and the system&apos;s time zone &quot;%1&quot; is none that Qt can read, so nothing was changed (the week and the days of the bookings depend on it); set one with &quot;qarlin-cli config set TimeZone Asia/Shanghai&quot; or --tz.</source>
        <translation>没有设置可用的 TimeZone，系统时区“%1”也无法被 Qt 读取，因此没有做任何更改（本周和预订的日期都取决于时区）；请用“qarlin-cli config set TimeZone Asia/Shanghai”或 --tz 设置时区。</translation>
    </message>
    <message>
        <source>qarlin-cli: warning: no usable TimeZone is set and the system&apos;s time zone &quot;%1&quot; is none that Qt can read; times are read in UTC. Set one with &quot;qarlin-cli config set TimeZone Asia/Shanghai&quot;.</source>
        <translation>qarlin-cli：警告：没有设置可用的 TimeZone，系统时区“%1”也无法被 Qt 读取；时间按 UTC 读取。请用“qarlin-cli config set TimeZone Asia/Shanghai”设置时区。</translation>
    </message>
    <message>
        <source>the lock file %1 is a symbolic link, which is not followed; remove it, and the next run makes the lock file anew.</source>
        <translation>锁文件 %1 是一个符号链接，不会跟随它；请删除它，下一次运行会重新创建锁文件。</translation>
    </message>
    <message>
        <source>no programme matches &quot;%1&quot;.</source>
        <translation>没有节目与“%1”匹配。</translation>
    </message>
    <message>
        <source>cannot download the guide: %1.</source>
        <translation>无法下载节目指南：%1。</translation>
    </message>
    <message>
        <source>%1 is one of Qarlin&apos;s own files in the data folder %2; an export goes elsewhere.</source>
        <translation>%1 是数据文件夹 %2 中卡林自己的文件；导出请写到别处。</translation>
    </message>
    <message>
        <source>%1 is a block device; an export is written to a file, a FIFO or a character device.</source>
        <translation>%1 是块设备；导出只能写入文件、FIFO 或字符设备。</translation>
    </message>
    <message>
        <source>%1 is neither a file, a FIFO nor a character device.</source>
        <translation>%1 既不是文件，也不是 FIFO 或字符设备。</translation>
    </message>
    <message numerus="yes">
        <source>qarlin-cli: warning: %1 overlaps %n other booked programme(s): %2.</source>
        <translation>
            <numerusform>qarlin-cli: 警告：%1 与另外 %n 个已预订节目时间重叠：%2。</numerusform>
        </translation>
    </message>
    <message>
        <source>the schedule archive was downloaded but not installed: Qarlin (process %1) holds the data folder %2. Update from Qarlin (更新节目表), or close it and run the update again.</source>
        <translation>节目压缩包已下载，但没有安装：卡林（进程 %1）占用着数据文件夹 %2。请在卡林中更新（更新节目表），或关闭它后再运行更新。</translation>
    </message>
    <message>
        <source>the booking %1 %2 followed its programme to %3</source>
        <translation>预订的 %1 %2 已随节目改到 %3</translation>
    </message>
    <message numerus="yes">
        <source>%n booking(s) whose programme the new listings no longer hold, kept as they were:</source>
        <translation>
            <numerusform>新节目表中已没有这 %n 个预订的节目，预订原样保留：</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 lies in the week %2, but bookings are kept for the weeks %3 only.</source>
        <translation>%1 属于 %2 这一周，但预订只保存 %3 这几周的。</translation>
    </message>
    <message>
        <source>no listings are installed for %1; bookings are kept for the weeks %2.</source>
        <translation>%1 没有已安装的节目单；预订保存的是 %2 这几周。</translation>
    </message>
    <message>
        <source>Book the row of that day and time; saved to tv.qdx. DAY: 1-7, 一-日, 周一-周日, mon-sun, today, tomorrow or a date YYYY-MM-DD of the week shown or of the installed next week (kept in tv.next.qdx); TIME: HH:MM also finds the one row HH:MM:SS of that minute.</source>
        <translation>预订该日该时间的节目行；保存到 tv.qdx。DAY：1-7、一-日、周一-周日、mon-sun、today、tomorrow 或所显示的一周、或已安装的下一周内的日期 YYYY-MM-DD（下一周的预订保存在 tv.next.qdx）；TIME：HH:MM 也能找到该分钟内唯一的 HH:MM:SS 行。</translation>
    </message>
    <message>
        <source>qarlin-cli update imports the guide again in %1.</source>
        <translation>qarlin-cli update 会按 %1 重新导入节目指南。</translation>
    </message>
    <message>
        <source>import its guide again (qarlin-cli import %1) to read it in %2.</source>
        <translation>请重新导入其节目指南（qarlin-cli import %1），以便按 %2 读取。</translation>
    </message>
    <message>
        <source>qarlin-cli: warning: the week %1 was imported with its times written in %2, but they are read in %3 now, so its programmes are hours off; %4</source>
        <translation>qarlin-cli：警告：%1 这一周导入时按 %2 写入时间，现在却按 %3 读取，节目时间因此相差数小时；%4</translation>
    </message>
    <message>
        <source>Download the schedule archive (or import the XmltvSource guide), install its week and reload the listings.</source>
        <translation>下载节目表压缩包（或导入 XmltvSource 节目指南），安装其周并重新载入节目表。</translation>
    </message>
    <message>
        <source>XmltvSource wants an http:// or https:// address of an XMLTV guide, a guide file that can be read, or nothing for the schedule archive, not &quot;%1&quot;.</source>
        <translation>XmltvSource 需要 XMLTV 节目指南的 http:// 或 https:// 地址、一个可读的指南文件，或留空以使用节目表压缩包，而不是“%1”。</translation>
    </message>
    <message>
        <source>XmltvChannelMap wants a channel mapping file that can be read, or nothing for %1, not &quot;%2&quot;.</source>
        <translation>XmltvChannelMap 需要一个可读的频道对应文件，或留空以使用 %1，而不是“%2”。</translation>
    </message>
    <message>
        <source>List the settings ScheduleArchiveUrl, CarrierProxy, TimeZone, ReminderLeadMinutes, XmltvSource and XmltvChannelMap with where each comes from, show one, or check one and write it into the settings file.</source>
        <translation>列出设置 ScheduleArchiveUrl、CarrierProxy、TimeZone、ReminderLeadMinutes、XmltvSource 和 XmltvChannelMap 及各自的来源，显示其中一项，或检查一项并写入设置文件。</translation>
    </message>
    <message>
        <source>qarlin-cli: %1; the channels beyond the catalog are left out.</source>
        <translation>qarlin-cli：%1；目录以外的频道不予显示。</translation>
    </message>
    <message>
        <source>qarlin-cli: %1; that channel is left out.</source>
        <translation>qarlin-cli：%1；该频道不予显示。</translation>
    </message>
    <message>
        <source>category: %1</source>
        <translation>类别：%1</translation>
    </message>
    <message>
        <source>episode: %1</source>
        <translation>集数：%1</translation>
    </message>
    <message>
        <source>rating: %1</source>
        <translation>分级：%1</translation>
    </message>
    <message>
        <source>One programme with its details: when it ends, sub-title, categories, episode, rating and description, where the guide gives them.</source>
        <translation>一个节目及其详情：结束时间、副标题、类别、集数、分级和介绍（节目表提供时）。</translation>
    </message>
    <message>
        <source>nothing was changed, so as not to write over %1; repair or remove that file first.</source>
        <translation>没有做任何更改，以免覆盖 %1；请先修复或移走该文件。</translation>
    </message>
    <message>
        <source>cannot create the data folder %1.</source>
        <translation>无法创建数据文件夹 %1。</translation>
    </message>
    <message>
        <source>could not save %1 and %2; they were left as they were.</source>
        <translation>无法保存 %1 和 %2；它们保持原样。</translation>
    </message>
    <message>
        <source>could not save %1; it was left as it was.</source>
        <translation>无法保存 %1；它保持原样。</translation>
    </message>
    <message>
        <source>cannot open or lock the lock file %1.</source>
        <translation>无法打开或锁定锁文件 %1。</translation>
    </message>
    <message>
        <source>Qarlin is running (process %1) and writes tv.qdx from its own memory, so this change would be lost; make it there, or close Qarlin first.</source>
        <translation>卡林正在运行（进程 %1），它会用自己内存中的内容写入 tv.qdx，这一更改会丢失；请在卡林中更改，或先关闭卡林。</translation>
    </message>
    <message>
        <source>another %1 (process %2) is still changing the bookings in %3; try again when it has finished.</source>
        <translation>另一个 %1（进程 %2）仍在更改 %3 中的预订；请等它完成后再试。</translation>
    </message>
    <message>
        <source>another program is still changing the bookings in %1; try again when it has finished.</source>
        <translation>另一个程序仍在更改 %1 中的预订；请等它完成后再试。</translation>
    </message>
    <message>
        <source>there is no channel &quot;%1&quot;; the closest are: %2.</source>
        <translation>没有频道“%1”；最接近的有：%2。</translation>
    </message>
    <message>
        <source>, </source>
        <comment>list separator</comment>
        <translation>、</translation>
    </message>
    <message>
        <source>give either --channel or --favourites, not both.</source>
        <translation>请给出 --channel 或 --favourites，不能同时给出。</translation>
    </message>
    <message>
        <source>no channel is a favourite yet (qarlin-cli favourites add CHANNEL).</source>
        <translation>尚无收藏频道（qarlin-cli favourites add 频道）。</translation>
    </message>
    <message>
        <source>Only the favourite channels.</source>
        <translation>只看收藏频道。</translation>
    </message>
    <message>
        <source>%1 has no programme in this week (暂无节目信息): its listing file holds none.</source>
        <translation>%1 本周暂无节目信息：其节目文件中没有节目。</translation>
    </message>
    <message>
        <source>Only this channel, or [收藏频道] for the favourite channels.</source>
        <translation>只限此频道；[收藏频道] 表示收藏的频道。</translation>
    </message>
    <message>
        <source>Every booked programme from now on, rule bookings first, with the count; &quot;!&quot; marks one that shares air time with another.</source>
        <translation>从现在起所有已预订的节目，规则预订在前，并附总数；“!”表示与另一个节目播出时间重叠。</translation>
    </message>
    <message>
        <source>favourites list takes no channel.</source>
        <translation>favourites list 不接受频道。</translation>
    </message>
    <message>
        <source>favourites wants list, add or remove, not &quot;%1&quot;.</source>
        <translation>favourites 需要 list、add 或 remove，而不是“%1”。</translation>
    </message>
    <message>
        <source>favourites %1 wants one or more channels.</source>
        <translation>favourites %1 需要一个或多个频道。</translation>
    </message>
    <message>
        <source>cannot write %1.</source>
        <translation>无法写入 %1。</translation>
    </message>
    <message>
        <source>The favourite channels (the tree&apos;s group 收藏, now and search --favourites, rules of the channel [收藏频道]): listed, added or removed.</source>
        <translation>收藏频道（频道树中的“收藏”组、now 和 search 的 --favourites、频道为 [收藏频道] 的规则）：列出、加入或移出。</translation>
    </message>
    <message>
        <source>cannot create the data folder %1</source>
        <translation>无法创建数据文件夹 %1</translation>
    </message>
    <message>
        <source>%1: nearest XMLTV names %2 (a map line &quot;NAME = %1&quot; feeds it)</source>
        <translation>%1：最接近的 XMLTV 名称 %2（映射行“名称 = %1”可为其提供节目）</translation>
    </message>
    <message>
        <source>the guide has no channel &quot;%1&quot; with programmes that no catalog channel matches; nothing was added or installed.</source>
        <translation>节目指南中没有目录频道无法匹配且有节目的频道“%1”；未添加也未安装任何内容。</translation>
    </message>
    <message>
        <source>added to %1 (%2): %3</source>
        <translation>已添加到 %1（%2）：%3</translation>
    </message>
    <message>
        <source>not added: %1</source>
        <translation>未添加：%1</translation>
    </message>
    <message>
        <source>%1 has lines that cannot be used; mend them before channels are added to it.</source>
        <translation>%1 中有无法使用的行；请先修正，再向其添加频道。</translation>
    </message>
    <message>
        <source>cannot add the channels: %1; nothing was installed.</source>
        <translation>无法添加频道：%1；未安装任何内容。</translation>
    </message>
    <message>
        <source>Add every channel of the guide that no catalog channel matches to your own channels (channels.ini in the settings folder), then import.</source>
        <translation>先将节目指南中目录频道无法匹配的所有频道加入自己的频道（设置文件夹中的 channels.ini），再导入。</translation>
    </message>
    <message>
        <source>Add only this channel of the guide (its display name or id); repeatable.</source>
        <translation>只添加节目指南中的此频道（显示名称或 id）；可重复。</translation>
    </message>
    <message>
        <source>Also the sub-titles and descriptions of weeks imported with them.</source>
        <translation>也查找随节目表导入的副标题和节目介绍。</translation>
    </message>
</context>
<context>
    <name>DownloadFailureText</name>
    <message>
        <source>Tried %1 directly.</source>
        <translation>已直接尝试 %1。</translation>
    </message>
    <message>
        <source>Tried %1 through the proxy %2.</source>
        <translation>已通过代理 %2 尝试 %1。</translation>
    </message>
    <message>
        <source>No answer came back.</source>
        <translation>没有收到应答。</translation>
    </message>
    <message>
        <source>No answer came back: %1</source>
        <translation>没有收到应答：%1</translation>
    </message>
    <message>
        <source>The answer was HTTP %1 instead of the guide.</source>
        <translation>应答是 HTTP %1，而不是节目指南。</translation>
    </message>
    <message>
        <source>The answer was HTTP %1 instead of the schedule archive.</source>
        <translation>应答是 HTTP %1，而不是节目压缩包。</translation>
    </message>
    <message>
        <source>The download itself worked: the server sent all %1 bytes (HTTP %2).</source>
        <translation>下载本身成功：服务器发送了全部 %1 字节（HTTP %2）。</translation>
    </message>
    <message>
        <source>The server answered HTTP %1 without announcing a length, so nothing was stored.</source>
        <translation>服务器应答 HTTP %1，但没有声明长度，因此没有保存任何内容。</translation>
    </message>
    <message>
        <source>The server answered HTTP %1 without announcing a length and sent more than the %2 bytes a guide may have.</source>
        <translation>服务器应答 HTTP %1，没有声明长度，发送的内容超过节目指南允许的 %2 字节。</translation>
    </message>
    <message>
        <source>The server answered HTTP %1 announcing %2 bytes, more than the %3 bytes a guide may have.</source>
        <translation>服务器应答 HTTP %1，声明 %2 字节，超过节目指南允许的 %3 字节。</translation>
    </message>
    <message>
        <source>The server answered HTTP %1 announcing %2 bytes, more than a schedule archive may have.</source>
        <translation>服务器应答 HTTP %1，声明 %2 字节，超过节目压缩包允许的大小。</translation>
    </message>
    <message>
        <source>The server answered HTTP %1, but its body could not be stored in the data folder.</source>
        <translation>服务器应答 HTTP %1，但其内容无法保存到数据文件夹。</translation>
    </message>
    <message>
        <source>The server answered HTTP %1, but its body could not be stored in %2: %3.</source>
        <translation>服务器应答 HTTP %1，但其内容无法保存到 %2：%3。</translation>
    </message>
    <message>
        <source>The server answered HTTP %1, then sent nothing more after %2 of %3 bytes.</source>
        <translation>服务器应答 HTTP %1，发送 %2 / %3 字节后不再发送。</translation>
    </message>
    <message>
        <source>The server answered HTTP %1, then broke off after %2 of %3 bytes.</source>
        <translation>服务器应答 HTTP %1，发送 %2 / %3 字节后中断。</translation>
    </message>
    <message>
        <source>The server answered HTTP %1, then broke off after %2 of %3 bytes: %4</source>
        <translation>服务器应答 HTTP %1，发送 %2 / %3 字节后中断：%4</translation>
    </message>
    <message>
        <source>The server answered HTTP %1 with a redirect that could not be followed.</source>
        <translation>服务器应答 HTTP %1，其重定向无法跟随。</translation>
    </message>
    <message>
        <source>The server answered HTTP %1 with a redirect that could not be followed: %2</source>
        <translation>服务器应答 HTTP %1，其重定向无法跟随：%2</translation>
    </message>
    <message>
        <source>The answer begins: %1</source>
        <translation>应答开头：%1</translation>
    </message>
    <message>
        <source>Nothing was downloaded: %1.</source>
        <translation>没有下载任何内容：%1。</translation>
    </message>
    <message>
        <source>Nothing was downloaded: %1 cannot be created: %2.</source>
        <translation>没有下载任何内容：无法创建 %1：%2。</translation>
    </message>
    <message>
        <source>Nothing was downloaded: another update is downloading into this data folder (%1 is locked); try again when it has finished.</source>
        <translation>没有下载任何内容：另一个更新正在向这个数据文件夹下载（%1 已被锁定）；请等它结束后再试。</translation>
    </message>
    <message>
        <source>The archive was downloaded but not installed: no folder can be made in %1: %2.</source>
        <translation>压缩包已下载，但没有安装：无法在 %1 中创建文件夹：%2。</translation>
    </message>
    <message>
        <source>The archive was downloaded but not installed: %1 cannot be written into %2: %3.</source>
        <translation>压缩包已下载，但没有安装：无法将 %1 写入 %2：%3。</translation>
    </message>
    <message>
        <source>The archive was downloaded but not installed: the week cannot be moved to %1.</source>
        <translation>压缩包已下载，但没有安装：无法将这一周移到 %1。</translation>
    </message>
    <message>
        <source>The guide was not installed: %1.</source>
        <translation>节目指南未安装：%1。</translation>
    </message>
    <message>
        <source>Nothing was downloaded: libcurl (libcurl.so.4) cannot be loaded or started.</source>
        <translation>没有下载任何内容：无法载入或启动 libcurl（libcurl.so.4）。</translation>
    </message>
    <message>
        <source>Nothing was downloaded: the download&apos;s thread cannot be started.</source>
        <translation>没有下载任何内容：无法启动下载线程。</translation>
    </message>
    <message>
        <source>%1 is the demo schedule server on this machine (qarlin-schedule-server); to fetch the schedule from elsewhere, run: qarlin-cli config set ScheduleArchiveUrl URL</source>
        <translation>%1 是本机上的演示节目服务器（qarlin-schedule-server）；要从其他地方获取节目，请运行：qarlin-cli config set ScheduleArchiveUrl URL</translation>
    </message>
    <message>
        <source>no</source>
        <translation>无</translation>
    </message>
</context>
</TS>
